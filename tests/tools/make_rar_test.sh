#!/usr/bin/env bash
# tools/make-rar against a real RAR reader (bsdtar): the archive lists with
# the members' names, sizes and times, extracts byte for byte (every byte
# value, an empty member, a member in a folder), goes through the WinRAR
# stand-in as the update run uses it, and a name the writer cannot store is
# refused without leaving an archive behind.
# Usage: make_rar_test.sh MAKE_RAR. Exit 77 (skipped) without bsdtar.
set -uo pipefail
command -v bsdtar >/dev/null || exit 77
tools=$(cd "$(dirname "$1")" && pwd)
make_rar="$tools/$(basename "$1")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

cd "$work" || exit 1
mkdir in out site
printf 'Doviru_Mirtel version 2\r\n' >in/Doviru_Mirtel.exe
/usr/bin/python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)) * 300)' >in/all-bytes.bin
: >in/empty.txt
touch -d '2026-12-11 18:30:10' in/Doviru_Mirtel.exe
touch -d '2026-11-02 07:05:00' in/all-bytes.bin

"$make_rar" release.rar in/Doviru_Mirtel.exe 'Dados\all-bytes.bin=in/all-bytes.bin' in/empty.txt ||
  fail "make-rar failed"

# Names, sizes and modification times as a reader sees them.
listing=$(bsdtar -tvf release.rar 2>&1) || fail "bsdtar cannot list the archive: $listing"
for expected in ' 25 Dec 11 18:30 Doviru_Mirtel.exe' ' 76800 Nov  2 07:05 Dados/' ' 0 .* empty.txt'; do
  grep -Eq -- "$expected" <<<"$listing" || fail "listing lacks '$expected':"$'\n'"$listing"
done

# Content byte for byte, and the member times kept on extraction.
bsdtar -xf release.rar -C out || fail "bsdtar cannot extract the archive"
cmp -s in/Doviru_Mirtel.exe out/Doviru_Mirtel.exe || fail "Doviru_Mirtel.exe differs after extraction"
cmp -s in/all-bytes.bin out/Dados/all-bytes.bin || fail "Dados/all-bytes.bin differs after extraction"
[[ -f out/empty.txt && ! -s out/empty.txt ]] || fail "empty.txt is not an empty file after extraction"
[[ $(date -r out/Doviru_Mirtel.exe '+%F %T') == '2026-12-11 18:30:10' ]] ||
  fail "Doviru_Mirtel.exe extracted with time $(date -r out/Doviru_Mirtel.exe '+%F %T')"

# As the update run extracts it: only the .exe members, over the old file.
cp release.rar site/Doviru_Mirtel.rar
printf 'version 1\r\n' >site/Doviru_Mirtel.exe
(cd site && bash "$tools/winrar" x -o+ Doviru_Mirtel.rar '*.exe' ".\\") || fail "the WinRAR stand-in failed"
cmp -s in/Doviru_Mirtel.exe site/Doviru_Mirtel.exe || fail "the WinRAR stand-in did not replace the executable"
[[ ! -e site/empty.txt && ! -e site/Dados ]] || fail "the WinRAR stand-in extracted members outside the mask"

# A header whose CRC does not match is refused by the reader: the writer's
# CRCs are what make the archive readable at all.
/usr/bin/python3 - <<'PY' || fail "could not corrupt the copy"
data = bytearray(open("release.rar", "rb").read())
data[7 + 13 + 2] ^= 0x01  # first file header, its type byte
open("corrupt.rar", "wb").write(data)
PY
bsdtar -tf corrupt.rar >/dev/null 2>&1 && fail "a corrupted header was accepted; the CRC check proves nothing"

# Names outside what RAR 4 stores without its Unicode extension.
for name in 'Relatório.txt' '/abs.txt' 'a/b.txt' ''; do
  if "$make_rar" refused.rar "$name=in/empty.txt" 2>/dev/null; then
    fail "make-rar accepted the member name '$name'"
  fi
  [[ ! -e refused.rar && ! -e refused.rar.part ]] || fail "make-rar left a file after refusing '$name'"
done

((failed)) && exit 1
echo "ok: make-rar writes archives that bsdtar and the WinRAR stand-in read"
