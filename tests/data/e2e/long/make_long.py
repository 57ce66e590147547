#!/usr/bin/env python3
"""Writes long.fodt, a flat OpenDocument text of about 300 A4 pages, to the path given.

The document is the same on every run (its words come from a fixed pseudo-random sequence):
chapters with a first-level heading, sections with a second-level heading, paragraphs of
sentences with bold and italic runs, a numbered or a bulleted list in every section, a table of four columns
every third section and a footnote every twentieth. Its words are plain ASCII without quotes,
so that every program writes and extracts them alike.
"""
import os
import sys

HEAD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "source", "head.inc")

WORDS = (
    "river stone garden window morning letter harbour market lantern valley orchard meadow "
    "bridge candle winter summer autumn spring forest island village station library kitchen "
    "mountain silver copper timber engine signal captain teacher painter farmer baker sailor "
    "quiet bright gentle narrow distant ancient modern careful sudden patient steady hollow "
    "carries follows gathers measures returns watches writes builds opens closes answers "
    "travels under over beside across between through toward within without before after "
    "the a an of to in on at by with for and or but from as into"
).split()


class Sequence:
    """A linear congruential sequence: the same numbers on every platform and version."""

    def __init__(self, seed):
        self.state = seed

    def next(self, bound):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        return (self.state >> 33) % bound


def words(seq, count):
    return [WORDS[seq.next(len(WORDS))] for _ in range(count)]


def sentence(seq):
    """The inner XML of a sentence of 8 to 15 words, one or two of them bold or italic."""
    ws = words(seq, 8 + seq.next(8))
    ws[0] = ws[0].capitalize()
    for _ in range(1 + seq.next(2)):
        i = seq.next(len(ws))
        if "<" not in ws[i]:
            ws[i] = '<text:span text:style-name="%s">%s</text:span>' % ("Bold" if seq.next(2) else "Italic", ws[i])
    return " ".join(ws) + "."


def paragraph(seq, pool):
    """The inner XML of a paragraph of six to nine sentences of the pool. The sentences repeat
    so that the documents compress as well as ordinary prose does."""
    return " ".join(pool[seq.next(len(pool))] for _ in range(6 + seq.next(4)))


def main():
    seq = Sequence(20261216)
    pool = [sentence(seq) for _ in range(64)]
    body = []
    note = 0
    section = 0
    for chapter in range(1, 34):
        body.append('<text:h text:style-name="Heading_20_1" text:outline-level="1">Chapter %d %s</text:h>'
                    % (chapter, " ".join(words(seq, 3)).title()))
        for _ in range(10):
            section += 1
            body.append('<text:h text:style-name="Heading_20_2" text:outline-level="2">Section %d %s</text:h>'
                        % (section, " ".join(words(seq, 2))))
            for p in range(5):
                text = paragraph(seq, pool)
                if p == 1 and section % 20 == 7:
                    note += 1
                    text = text[:-1] + (
                        '<text:note text:id="ftn%d" text:note-class="footnote"><text:note-citation>%d'
                        '</text:note-citation><text:note-body><text:p text:style-name="Standard">Note %d: %s.'
                        '</text:p></text:note-body></text:note>.' % (note, note, note, " ".join(words(seq, 8))))
                body.append('<text:p text:style-name="Standard">%s</text:p>' % text)
                if p == 2:
                    style = "Numbered" if section % 2 else "Bullets"
                    items = "".join('<text:list-item><text:p text:style-name="Standard">%s</text:p></text:list-item>'
                                    % " ".join(words(seq, 4 + seq.next(5))).capitalize() for _ in range(3 + seq.next(3)))
                    body.append('<text:list text:style-name="%s">%s</text:list>' % (style, items))
            if section % 3 == 0:
                rows = 3 + seq.next(4)
                cells = []
                for r in range(rows):
                    row = "".join('<table:table-cell table:style-name="Grid" office:value-type="string"><text:p>%s'
                                  '</text:p></table:table-cell>' % ("Row%d" % (r + 1) if c == 0 else
                                                                    "%s %d" % (words(seq, 1)[0], seq.next(1000)))
                                  for c in range(4))
                    cells.append("<table:table-row>%s</table:table-row>" % row)
                body.append('<table:table table:name="T%d"><table:table-column table:number-columns-repeated="4"/>%s'
                            '</table:table>' % (section, "".join(cells)))
    head = open(HEAD, encoding="utf-8").read()
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        f.write(head)
        f.write(' <office:master-styles>\n  <style:master-page style:name="Standard" style:page-layout-name="pm1"/>\n'
                ' </office:master-styles>\n <office:body><office:text>\n')
        f.write("\n".join(body))
        f.write("\n </office:text></office:body>\n</office:document>\n")


if __name__ == "__main__":
    main()
