#!/bin/sh
# Writes the documents of this folder with the programs users open files from: each source of
# source/ (flat OpenDocument text: a letter, a report, a table-heavy page, a page with a picture
# and a hyperlink, mixed scripts) is saved as DOCX and RTF by LibreOffice (headless), by pandoc
# (from LibreOffice's DOCX) and by AbiWord (from LibreOffice's OpenDocument file). Beside each
# fixture F it stores F.txt, the text `pandoc -t plain` extracts from F, and F.tables, one line
# per table in document order (outer tables before the tables inside them):
# "<depth> <rows>x<columns>", counted from the fixture's own XML or RTF.
# The tests read only the stored files; run this script again after changing a source.
# Needs: soffice, pandoc, abiword, python3. A program that is missing is named and its fixtures
# are left as they are.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

missing=0
for tool in soffice pandoc abiword python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "make_fixtures: $tool is not installed; its fixtures are not remade" >&2
        missing=1
    fi
done
command -v python3 >/dev/null 2>&1 || exit 1
have() { command -v "$1" >/dev/null 2>&1; }

# With --stored, only the texts and table counts of the stored fixtures are made again.
stored=0
[ "${1:-}" = "--stored" ] && stored=1

# The picture: a small PNG of four coloured bands, made here so that the sources stay text.
python3 - "$tmp/picture.b64" <<'PY'
import base64, struct, sys, zlib
w, h = 48, 24
bands = [(200, 40, 40), (40, 160, 60), (40, 80, 200), (230, 200, 40)]
raw = b"".join(b"\0" + b"".join(bytes(bands[x * 4 // w]) for x in range(w)) for y in range(h))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
       chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
open(sys.argv[1], "w").write(base64.b64encode(png).decode())
PY

names="letter report tables picture scripts"
mkdir -p "$tmp/src" "$tmp/lo" libreoffice pandoc abiword
for n in $names; do
    { cat source/head.inc; sed "s|@PICTURE@|$(cat "$tmp/picture.b64")|" "source/$n.body"; } > "$tmp/src/$n.fodt"
done

lo() {  # lo <format> <outdir> <inputs...>
    fmt=$1; out=$2; shift 2
    soffice -env:UserInstallation="file://$tmp/profile" --headless --convert-to "$fmt" --outdir "$out" "$@" >/dev/null 2>&1
}

if [ $stored = 1 ]; then
    :
elif have soffice; then
    for n in $names; do
        lo docx:"MS Word 2007 XML" libreoffice "$tmp/src/$n.fodt"
        lo rtf libreoffice "$tmp/src/$n.fodt"
        lo odt "$tmp/lo" "$tmp/src/$n.fodt"
        cp "libreoffice/$n.docx" "$tmp/lo/$n.docx"
    done
else
    for n in $names; do cp "libreoffice/$n.docx" "$tmp/lo/$n.docx" 2>/dev/null || true; done
fi
if have pandoc && [ $stored = 0 ]; then
    for n in $names; do
        [ -f "$tmp/lo/$n.docx" ] || continue
        pandoc -f docx -t docx -o "pandoc/$n.docx" "$tmp/lo/$n.docx"
        pandoc -s -f docx -t rtf -o "pandoc/$n.rtf" "$tmp/lo/$n.docx"
    done
fi
if have abiword && [ $stored = 0 ]; then
    for n in $names; do
        [ -f "$tmp/lo/$n.odt" ] || continue
        abiword --to=docx --to-name="abiword/$n.docx" "$tmp/lo/$n.odt" >/dev/null 2>&1
        abiword --to=rtf --to-name="abiword/$n.rtf" "$tmp/lo/$n.odt" >/dev/null 2>&1
    done
fi

# The stored texts and table counts.
for f in libreoffice/* pandoc/* abiword/*; do
    case "$f" in
        *.docx) from=docx ;;
        *.rtf) from=rtf ;;
        *) continue ;;
    esac
    if have pandoc; then pandoc -f "$from" -t plain --wrap=none "$f" > "$f.txt"; fi
    python3 count_tables.py "$f" > "$f.tables"
done
exit $missing
