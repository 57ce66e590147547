#!/bin/sh
# Writes the long documents of this folder: make_long.py's source of about 300 pages saved as
# DOCX and RTF by LibreOffice (headless), by pandoc (from LibreOffice's DOCX) and by AbiWord
# (from LibreOffice's OpenDocument file), as ../make_fixtures.sh does for the short ones.
# Each DOCX is stored as written: <program>/long.docx. Each RTF is stored inside a ZIP archive,
# <program>/long.rtf.zip, since the RTF files are several megabytes of text. Beside each
# document F: F.txt.zip, the text `pandoc -t plain` extracts from F (for F.zip, from the RTF in
# it), and F.tables, one line per table (see ../count_tables.py).
# The tests read only the stored files; run this script again after changing make_long.py.
# Needs: soffice, pandoc, abiword, python3. A program that is missing is named and its
# documents are left as they are.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

have() { command -v "$1" >/dev/null 2>&1; }
missing=0
for tool in soffice pandoc abiword python3; do
    if ! have "$tool"; then
        echo "make_long: $tool is not installed; its documents are not remade" >&2
        missing=1
    fi
done
have python3 || exit 1

# Stores file $1 as the only entry of the ZIP archive $2, named as the file without folders.
zipped() {
    python3 - "$1" "$2" <<'PY'
import os, sys, zipfile
src, dst = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    info = zipfile.ZipInfo(os.path.basename(src), date_time=(2026, 1, 1, 0, 0, 0))
    info.compress_type = zipfile.ZIP_DEFLATED
    z.writestr(info, open(src, "rb").read())
PY
}

python3 make_long.py "$tmp/long.fodt"
mkdir -p "$tmp/lo" "$tmp/out" libreoffice pandoc abiword
if have soffice; then
    soffice -env:UserInstallation="file://$tmp/profile" --headless --convert-to docx:"MS Word 2007 XML" \
        --outdir libreoffice "$tmp/long.fodt" >/dev/null 2>&1
    soffice -env:UserInstallation="file://$tmp/profile" --headless --convert-to rtf --outdir "$tmp/out" \
        "$tmp/long.fodt" >/dev/null 2>&1
    soffice -env:UserInstallation="file://$tmp/profile" --headless --convert-to odt --outdir "$tmp/lo" \
        "$tmp/long.fodt" >/dev/null 2>&1
    zipped "$tmp/out/long.rtf" libreoffice/long.rtf.zip
fi
if have pandoc && [ -f libreoffice/long.docx ]; then
    pandoc -f docx -t docx -o pandoc/long.docx libreoffice/long.docx
    pandoc -s -f docx -t rtf -o "$tmp/out/pandoc.rtf" libreoffice/long.docx
    cp "$tmp/out/pandoc.rtf" "$tmp/out/long.rtf"
    zipped "$tmp/out/long.rtf" pandoc/long.rtf.zip
fi
if have abiword && [ -f "$tmp/lo/long.odt" ]; then
    abiword --to=docx --to-name="abiword/long.docx" "$tmp/lo/long.odt" >/dev/null 2>&1
    abiword --to=rtf --to-name="$tmp/out/long.rtf" "$tmp/lo/long.odt" >/dev/null 2>&1
    zipped "$tmp/out/long.rtf" abiword/long.rtf.zip
fi

# The stored texts and table counts.
for program in libreoffice pandoc abiword; do
    for f in $program/long.docx $program/long.rtf.zip; do
        [ -f "$f" ] || continue
        doc=$f
        from=docx
        case "$f" in
            *.zip)
                from=rtf
                doc="$tmp/$program.rtf"
                python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); open(sys.argv[2], "wb").write(z.read(z.namelist()[0]))' "$f" "$doc"
                ;;
        esac
        if have pandoc; then
            pandoc -f "$from" -t plain --wrap=none "$doc" > "$tmp/out/long.txt"
            zipped "$tmp/out/long.txt" "$f.txt.zip"
        fi
        python3 ../count_tables.py "$doc" > "$f.tables"
    done
done
exit $missing
