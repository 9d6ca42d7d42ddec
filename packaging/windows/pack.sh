#!/bin/sh
# pack.sh PROGRAMS OUT VERSION
# Packs the Windows programs built in PROGRAMS with the book and the text for
# users into OUT/tessaline-VERSION-windows-x86-64.zip; the programs are also
# left in OUT. The zip holds the files at its top, ready to be unpacked into a
# folder of their own.
set -eu
programs=$1 out=$2 version=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
name=tessaline-$version-windows-x86-64
stage=$out/$name
rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage"
for program in tessaline.exe tessaline-tool.exe; do
    cp "$programs/$program" "$stage/$program"
    if command -v x86_64-w64-mingw32-strip >/dev/null 2>&1; then
        x86_64-w64-mingw32-strip "$stage/$program"
    fi
    cp "$stage/$program" "$out/$program"
done
cp "$root/book.txt" "$stage/book.txt"
# Windows's own line ends, for Notepad.
sed 's/$/\r/' "$here/README.txt" > "$stage/README.txt"
(cd "$stage" && cmake -E tar cf "../$name.zip" --format=zip tessaline.exe tessaline-tool.exe book.txt README.txt)
rm -rf "$stage"
echo "$out/$name.zip"
