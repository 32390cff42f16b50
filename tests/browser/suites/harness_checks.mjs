// The suite's own guarantees: an error logged by a page fails the test that
// opened it, and a missing tool fails every test with a plain message
// instead of skipping it.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { scratch, withPage } from '../harness.mjs';

const entry = fileURLToPath(new URL('../browser.test.mjs', import.meta.url));
const run = promisify(execFile);

// Runs the whole suite in a child with one tool moved away; its own checks
// stay out of the child.
async function suiteWithout(variable, missingPath) {
  const env = { ...process.env, [variable]: missingPath, TOVANI_BROWSER_CHILD: '1' };
  // Else the child would report to this runner instead of printing its own result.
  delete env.NODE_TEST_CONTEXT;
  const result = await run(process.execPath, ['--test', '--test-reporter=tap', entry], { env, timeout: 60_000 })
    .then(({ stdout }) => ({ code: 0, stdout }), (err) => ({ code: err.code, stdout: err.stdout ?? '' }));
  const count = (name) => Number(result.stdout.match(new RegExp(`^# ${name} (\\d+)$`, 'm'))?.[1]);
  return { ...result, count };
}

function assertEveryTestFails(child, message) {
  const tests = child.count('tests');
  assert.notEqual(child.code, 0, 'the run fails');
  assert.ok(tests >= 10, `the child ran the suite (${tests} tests)\n${child.stdout.slice(-2000)}`);
  assert.deepEqual(['pass', 'fail', 'skipped', 'todo', 'cancelled'].map((k) => child.count(k)), [0, tests, 0, 0, 0],
    'pass, fail, skipped, todo, cancelled');
  const mentions = child.stdout.split(message).length - 1;
  assert.ok(mentions >= tests, `each failure says "${message}" (${mentions} of ${tests})`);
}

describe('the suite itself', { concurrency: 4 }, () => {
  test('a script error or console error fails the test that opened the page', async () => {
    const file = path.join(scratch(), 'logs_errors.html');
    fs.writeFileSync(file, '<!DOCTYPE html><meta charset="utf-8"><p>x</p>' +
      '<script>console.error("坏了"); setTimeout(() => { throw new Error("炸了"); });</script>');
    await assert.rejects(withPage(file, async () => {}), (err) => {
      assert.match(err.message, /the page logged errors/);
      assert.match(err.message, /console error: 坏了/);
      assert.match(err.message, /script error: 炸了/);
      return true;
    });
  });

  test('without Chromium every test fails and names the package', async () => {
    const missing = '/nonexistent/chromium';
    assertEveryTestFails(await suiteWithout('TOVANI_CHROMIUM', missing),
      `Chromium not found at ${missing} — install the Debian package chromium`);
  });

  test('without tovani-render every test fails and names the target', async () => {
    const missing = '/nonexistent/tovani-render';
    assertEveryTestFails(await suiteWithout('TOVANI_RENDER', missing),
      `tovani-render not found at ${missing} — build it`);
  });
});
