#!/bin/sh
# The desktop entry's "Class report" action: kltt-class-report, installed
# beside kltt-students, writes the report of the user's data folder to the
# Documents folder and hands it to xdg-open (a stand-in here that notes what
# it was given); with no class yet it says so and opens nothing.
#   class_report_action_test.sh SCRIPT KLTT-STUDENTS
set -eu
script="$1"
students="$2"
work="$(mktemp -d /tmp/kltt-class-report-test.XXXXXX)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
mkdir -p "$work/bin" "$work/home/Documents" "$work/home/.local/share/kltt"
cp "$script" "$work/bin/kltt-class-report"
ln -s "$students" "$work/bin/kltt-students"
cat > "$work/bin/xdg-open" << 'S'
#!/bin/sh
printf '%s\n' "$@" > "$HOME/opened"
S
cat > "$work/bin/xdg-user-dir" << 'S'
#!/bin/sh
echo "$HOME/Documents"
S
chmod +x "$work/bin/"*
export HOME="$work/home" PATH="$work/bin:$PATH"
unset XDG_DATA_HOME || true

# No class yet: a message, nothing opened.
if "$work/bin/kltt-class-report" 2> "$work/err"; then fail "a report without a class"; fi
grep -q "no class yet" "$work/err" || fail "no message: $(cat "$work/err")"
[ ! -e "$HOME/opened" ] || fail "opened without a report"

"$students" --create "$HOME/.local/share/kltt"
"$work/bin/kltt-class-report" 2> "$work/err" || fail "the action failed: $(cat "$work/err")"
report="$HOME/Documents/kltt-class-report-$(date +%Y-%m-%d).html"
[ -s "$report" ] || fail "no report at $report"
[ "$(cat "$HOME/opened")" = "$report" ] || fail "opened $(cat "$HOME/opened"), not $report"
grep -q "Content-Security-Policy" "$report" || fail "not the class report"
echo "class report action: ok"
