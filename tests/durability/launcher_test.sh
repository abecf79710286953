#!/bin/sh
# The launcher, run as an installed one: a prefix with bin/kltt-launcher, a
# stand-in bin/kltt that records the folder it was started in, and the
# delivered files in share/kltt. Checks the first run, later runs, the XDG
# rules, a class with one student file missing, and a full disk (a cp that
# fails part way, and a real small tmpfs when a mount namespace can be made).
#
#   launcher_test.sh LAUNCHER
set -u
launcher="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

prefix="$work/prefix"
mkdir -p "$prefix/bin" "$prefix/share/kltt"
cp "$launcher" "$prefix/bin/kltt-launcher"
cat > "$prefix/bin/kltt" << 'EOF'
#!/bin/sh
pwd > "$KLTT_TEST_STARTED"
EOF
chmod +x "$prefix/bin/kltt" "$prefix/bin/kltt-launcher"
share="$prefix/share/kltt"
for f in Intro.thi Intro.ENG Exc.thi Exc.ENG TIP.DAT; do
  printf 'course text of %s\r\n' "$f" > "$share/$f"
done
printf '\001\001\001\001\001' > "$share/KLtt.ini"
head -c 12096 /dev/zero > "$share/Font1.Big"
head -c 12096 /dev/zero > "$share/Font2.Big"
head -c 64735 /dev/zero | tr '\0' 'X' > "$share/Student.idx"
head -c 25664 /dev/zero | tr '\0' 'Y' > "$share/Student.dtb"
chmod a-w "$share"/*

started="$work/started"
export KLTT_TEST_STARTED="$started"

# Runs the launcher with HOME and XDG_DATA_HOME as given ("-" unsets one);
# its exit code in $code, its messages in $work/err.
run() {
  rm -f "$started"
  (
    if [ "$1" = "-" ]; then unset HOME; else HOME="$1"; export HOME; fi
    if [ "$2" = "-" ]; then unset XDG_DATA_HOME; else XDG_DATA_HOME="$2"; export XDG_DATA_HOME; fi
    cd "$work" && "$prefix/bin/kltt-launcher"
  ) > "$work/out" 2> "$work/err"
  code=$?
}

same_as_share() {
  for f in "$share"/*; do
    cmp -s "$f" "$1/$(basename "$f")" || return 1
  done
  return 0
}

no_leftovers() {
  # Neither a half-made folder nor a temporary file.
  [ -z "$(find "$1" -name '.kltt.*' -o -name '.*.??????' 2> /dev/null)" ]
}

# First run: the whole folder laid out, the tutor started in it.
home="$work/home1"
mkdir -p "$home"
run "$home" -
data="$home/.local/share/kltt"
[ "$code" -eq 0 ] || fail "first run: exit $code: $(cat "$work/err")"
same_as_share "$data" || fail "first run: the folder is not a copy of the delivered files"
[ "$(cat "$started" 2> /dev/null)" = "$data" ] || fail "first run: the tutor was not started in $data"
[ -w "$data/KLtt.ini" ] || fail "first run: KLtt.ini is not writable"
no_leftovers "$home" || fail "first run: temporary files left"

# A later run keeps the settings and the students and puts back a delivered
# file that was removed or cut short.
printf 'students' > "$data/Student.dtb"
printf 'mine!' > "$data/KLtt.ini"
rm "$data/Exc.ENG"
: > "$data/TIP.DAT"
run "$home" -
[ "$code" -eq 0 ] || fail "later run: exit $code: $(cat "$work/err")"
[ "$(cat "$data/Student.dtb")" = "students" ] || fail "later run: the students were touched"
[ "$(cat "$data/KLtt.ini")" = "mine!" ] || fail "later run: the settings were touched"
cmp -s "$share/Exc.ENG" "$data/Exc.ENG" || fail "later run: a removed lesson file was not put back"
cmp -s "$share/TIP.DAT" "$data/TIP.DAT" || fail "later run: an empty TIP.DAT was not repaired"
no_leftovers "$home" || fail "later run: temporary files left"

# A delivered file whose content changed but not its size (a damaged or an
# older copy) is refreshed too.
printf 'COURSE TEXT OF Intro.thi\r\n' > "$data/Intro.thi"
run "$home" -
[ "$code" -eq 0 ] || fail "changed content: exit $code: $(cat "$work/err")"
cmp -s "$share/Intro.thi" "$data/Intro.thi" || fail "changed content: Intro.thi of the same size was not refreshed"

# Student.dtb missing beside its index: reported, nothing made, the tutor
# not started.
cp "$share/Student.idx" "$data/Student.idx"
rm "$data/Student.dtb"
run "$home" -
[ "$code" -eq 1 ] || fail "Student.dtb missing: exit $code"
[ ! -e "$data/Student.dtb" ] || fail "Student.dtb missing: an empty one was put beside its index"
[ ! -e "$started" ] || fail "Student.dtb missing: the tutor was started"
grep -q "Student.dtb is missing" "$work/err" || fail "Student.dtb missing: the message does not say so: $(cat "$work/err")"
grep -q "backup" "$work/err" || fail "Student.dtb missing: the message does not say what to do"
# Student.idx missing beside the students: the tutor is started, and makes
# the index again from Student.dtb; the launcher puts no empty one there.
printf 'students' > "$data/Student.dtb"
rm "$data/Student.idx"
run "$home" -
[ "$code" -eq 0 ] || fail "Student.idx missing: exit $code: $(cat "$work/err")"
[ -e "$started" ] || fail "Student.idx missing: the tutor was not started"
[ ! -e "$data/Student.idx" ] || fail "Student.idx missing: an empty one was put beside the students"
[ "$(cat "$data/Student.dtb")" = "students" ] || fail "Student.idx missing: the students were touched"
# Both missing: a new, empty class.
rm -f "$data/Student.idx" "$data/Student.dtb"
run "$home" -
[ "$code" -eq 0 ] || fail "both student files missing: exit $code"
cmp -s "$share/Student.idx" "$data/Student.idx" && cmp -s "$share/Student.dtb" "$data/Student.dtb" ||
  fail "both student files missing: no empty class was made"

# XDG rules: an absolute XDG_DATA_HOME is used; a relative or empty one is
# ignored; with neither HOME nor XDG_DATA_HOME the launcher says so.
home="$work/home2"
mkdir -p "$home"
run "$home" "$work/xdg"
[ "$code" -eq 0 ] && [ -d "$work/xdg/kltt" ] || fail "absolute XDG_DATA_HOME not used"
run "$home" "relative"
[ "$code" -eq 0 ] && [ -d "$home/.local/share/kltt" ] || fail "relative XDG_DATA_HOME not ignored"
[ ! -e "$work/relative" ] || fail "relative XDG_DATA_HOME used relative to the current folder"
rm -rf "$home/.local"
run "$home" ""
[ "$code" -eq 0 ] && [ -d "$home/.local/share/kltt" ] || fail "empty XDG_DATA_HOME not ignored"
run - -
[ "$code" -eq 1 ] || fail "no HOME, no XDG_DATA_HOME: exit $code"
grep -q "HOME" "$work/err" || fail "no HOME, no XDG_DATA_HOME: unclear message: $(cat "$work/err")"
run "relative-home" -
[ "$code" -eq 1 ] || fail "relative HOME: exit $code"

# A nearly full disk, played by a cp that writes 8192 bytes and fails: the
# first run leaves nothing half made; the next run, with room, lays out the
# whole folder.
fake="$work/fakebin"
mkdir -p "$fake"
cat > "$fake/cp" << 'EOF'
#!/bin/sh
# cp SRC DEST, cut to 8192 bytes as on a full disk
head -c 8192 "$1" > "$2"
if [ "$(wc -c < "$1")" -gt 8192 ]; then
  echo "cp: error writing '$2': No space left on device" >&2
  exit 1
fi
EOF
chmod +x "$fake/cp"
home="$work/home3"
mkdir -p "$home"
PATH="$fake:$PATH" run "$home" -
[ "$code" -eq 1 ] || fail "full disk: exit $code"
grep -q "disk full" "$work/err" || fail "full disk: the message does not say so: $(cat "$work/err")"
[ ! -e "$home/.local/share/kltt" ] || fail "full disk: a half-made data folder was left"
no_leftovers "$home" || fail "full disk: temporary files left"
[ ! -e "$started" ] || fail "full disk: the tutor was started"
run "$home" -
[ "$code" -eq 0 ] && same_as_share "$home/.local/share/kltt" || fail "full disk, then room: the folder is not whole"
# The same on a later run: the missing file is not put in cut short.
rm "$home/.local/share/kltt/Font1.Big"
PATH="$fake:$PATH" run "$home" -
[ "$code" -eq 1 ] || fail "full disk, later run: exit $code"
[ ! -e "$home/.local/share/kltt/Font1.Big" ] || fail "full disk, later run: a cut Font1.Big was put in place"
no_leftovers "$home" || fail "full disk, later run: temporary files left"

# A real full disk: a 64 KiB tmpfs in a mount namespace of our own, too small
# for the student files.
if unshare -rm true 2> /dev/null; then
  tiny="$work/tiny"
  mkdir -p "$tiny"
  unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs "$1" || exit 99
    HOME="$1" "$2/bin/kltt-launcher" > "$3/out" 2> "$3/err"; echo $? > "$3/code"
    find "$1" > "$3/left"' sh "$tiny" "$prefix" "$work"
  if [ "$(cat "$work/code" 2> /dev/null)" = "" ]; then
    echo "note: tmpfs could not be mounted; the real full disk was not tried"
  else
    [ "$(cat "$work/code")" -eq 1 ] || fail "tmpfs full: exit $(cat "$work/code")"
    grep -q "disk full" "$work/err" || fail "tmpfs full: the message does not say so: $(cat "$work/err")"
    # Only the folders above the data folder may be left.
    grep -q "kltt" "$work/left" && fail "tmpfs full: something was left: $(cat "$work/left")"
  fi
else
  echo "note: no mount namespace here; the real full disk was not tried"
fi

# A launcher killed half-way through a copy (a cp that copies half a file
# and kills the launcher): the next start finds a whole folder, never a cut
# file under a delivered name, and clears away what the killed copy left.
killer="$work/killbin"
mkdir -p "$killer"
cat > "$killer/cp" << 'END'
#!/bin/sh
# cp SRC DEST: half of SRC, then the launcher and this copy are killed
head -c "$(($(wc -c < "$1") / 2))" "$1" > "$2"
kill -9 "$PPID" $$
END
chmod +x "$killer/cp"
home="$work/home4"
mkdir -p "$home"
PATH="$killer:$PATH" run "$home" -
[ ! -e "$started" ] || fail "killed first run: the tutor was started"
[ ! -e "$home/.local/share/kltt" ] || fail "killed first run: a half-made data folder was put in place"
run "$home" -
[ "$code" -eq 0 ] && same_as_share "$home/.local/share/kltt" || fail "killed first run, then a whole one: the folder is not whole"
no_leftovers "$home/.local/share/kltt" || fail "killed first run: temporary files in the data folder"
for f in Exc.thi Font2.Big; do
  rm "$home/.local/share/kltt/$f"
  PATH="$killer:$PATH" run "$home" -
  [ ! -e "$home/.local/share/kltt/$f" ] || fail "killed later run: a cut $f was put in place"
  run "$home" -
  [ "$code" -eq 0 ] || fail "killed later run, then a whole one: exit $code: $(cat "$work/err")"
  cmp -s "$share/$f" "$home/.local/share/kltt/$f" || fail "killed later run: $f is not whole"
  no_leftovers "$home/.local/share/kltt" || fail "killed later run: what the killed copy left is still there"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures launcher check(s) failed" >&2
  exit 1
fi
echo "launcher: all checks passed"
