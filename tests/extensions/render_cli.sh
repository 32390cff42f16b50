#!/bin/sh
# tovani-render --extension: a project using extension blocks renders with
# them; a failing script ends with status 1 and its reason; a stuck hook
# ends within its budget.
#   render_cli.sh TOVANI_RENDER FIXTURES_DIR
set -u
render=$1
fixtures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$render" --extension "$fixtures/good.py" "$fixtures/uses_extensions.brick" >"$work/page.html" 2>"$work/err" ||
    fail "render with extension: status $?: $(cat "$work/err")"
for want in '  <div class="card" style="color:#E74C3C">欢迎</div>' \
            '  <span class="badge">新</span><!-- card,badge -->' \
            '.badge { color: red; }' \
            "console.log('badge');"; do
    grep -qxF -- "$want" "$work/page.html" || fail "missing line: $want"
done

# What an extension prints is the host's log on standard error: standard
# output is exactly the page, the same as without the prints.
cat "$fixtures/good.py" >"$work/noisy.py"
printf '\nimport sys\nprint("你好")\nsys.stdout.write("再见\\n")\nsys.stderr.write("日志\\n")\n' >>"$work/noisy.py"
"$render" --extension "$work/noisy.py" "$fixtures/uses_extensions.brick" >"$work/noisy.html" 2>"$work/err" ||
    fail "render with a printing extension: status $?: $(cat "$work/err")"
cmp -s "$work/page.html" "$work/noisy.html" || fail "the extension's prints reached the page"
for want in '[扩展] 你好' '[扩展] 再见' '[扩展] 日志'; do
    grep -qxF -- "$want" "$work/err" || fail "missing log line: $want ($(cat "$work/err"))"
done

# Without the extension the project names unknown types.
"$render" "$fixtures/uses_extensions.brick" >/dev/null 2>&1 && fail "rendered without the extension"

printf 'x = 1\ndef register(:\n' >"$work/broken.py"
"$render" --extension "$work/broken.py" --demo >/dev/null 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "broken script: status $status"
grep -qxF '扩展加载出错：invalid syntax (broken.py, line 2)' "$work/err" || fail "broken script: $(cat "$work/err")"

# The same type twice: the second load fails at its first record.
"$render" --extension "$fixtures/good.py" --extension "$fixtures/good.py" --demo >/dev/null 2>"$work/err"
[ $? -eq 1 ] && grep -qxF '扩展加载出错：积木类型已存在：card' "$work/err" || fail "double load: $(cat "$work/err")"
# A hook stuck in one C call is ended with the hooks' budget, not waited for
# (an hour); a busy machine may take some seconds more than the budget.
started=$(date +%s)
"$render" --extension "$fixtures/sandbox/sleep_hook.py" "$fixtures/uses_sleeper.brick" >/dev/null 2>"$work/err"
status=$?
took=$(( $(date +%s) - started ))
[ "$status" -eq 1 ] || fail "sleeping hook: status $status"
grep -qF '扩展运行超时（超过 3 秒），已停止' "$work/err" || fail "sleeping hook: $(cat "$work/err")"
[ "$took" -le 30 ] || fail "sleeping hook: took $took s"
echo ok
