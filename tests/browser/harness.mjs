// Shared pieces of the browser suite: one headless Chromium for all tests,
// pages rendered by tovani-render into a scratch folder, and every page
// watched for script errors, console errors and dialogs.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { promisify } from 'node:util';

const here = path.dirname(fileURLToPath(import.meta.url));

// Both paths can be moved for the suite's own checks of its failure messages.
export const CHROMIUM = process.env.TOVANI_CHROMIUM || '/usr/bin/chromium';
export const RENDER = process.env.TOVANI_RENDER || path.resolve(here, '../../build/bin/tovani-render');
export const FIXTURES = path.join(here, 'fixtures');

// Only the flags that keep a headless run quiet and offline.
const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

function isExecutable(file) {
  try {
    fs.accessSync(file, fs.constants.X_OK);
    return fs.statSync(file).isFile();
  } catch {
    return false;
  }
}

// Checked by every test before anything else, so that a missing tool makes
// each test fail with the same plain message instead of being skipped.
export function requireTools() {
  if (!isExecutable(CHROMIUM)) {
    throw new Error(`Chromium not found at ${CHROMIUM} — install the Debian package chromium`);
  }
  if (!isExecutable(RENDER)) {
    throw new Error(`tovani-render not found at ${RENDER} — build it with ` +
      '`cmake --build build --target tovani-render` (or set TOVANI_RENDER)');
  }
}

// Generous: a busy machine is slow, and waits end as soon as what they wait
// for has come.
const WAIT_MS = 60_000;

let browserPromise = null;
let scratchDir = null;

async function loadPlaywright() {
  try {
    return await import('playwright-core');
  } catch (err) {
    throw new Error(`playwright-core is not installed (${err.message}) — run \`npm ci\` in ${here}`);
  }
}

export function browser() {
  requireTools();
  browserPromise ??= loadPlaywright().then(({ chromium }) =>
    chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_ARGS, timeout: 30_000 }));
  return browserPromise;
}

export function scratch() {
  scratchDir ??= fs.mkdtempSync(path.join(os.tmpdir(), 'tovani-browser-'));
  return scratchDir;
}

export async function shutdown() {
  if (browserPromise) {
    const b = await browserPromise.catch(() => null);
    await b?.close();
    browserPromise = null;
  }
  if (scratchDir) fs.rmSync(scratchDir, { recursive: true, force: true });
  scratchDir = null;
}

const run = promisify(execFile);
const rendered = new Map();

// Renders a fixture (or the sample page, for '--demo') into the scratch
// folder once and returns the path of the page file.
export function render(source, outName) {
  requireTools();
  if (!rendered.has(outName)) {
    const out = path.join(scratch(), outName);
    const input = source === '--demo' ? ['--demo'] : [path.join(FIXTURES, source)];
    rendered.set(outName, run(RENDER, [...input, '-o', out], { timeout: 20_000 })
      .then(() => out)
      .catch((err) => {
        throw new Error(`tovani-render ${input.join(' ')} failed (exit ${err.code}): ${err.stderr || err.message}`);
      }));
  }
  return rendered.get(outName);
}

// Records every alert argument as the page passed it (the dialog text that
// Chromium reports has its line breaks normalised), and the name of every
// animation that started (a short one may be over before a test looks).
function recordPageEvents() {
  const real = window.alert;
  window.__alerts = [];
  window.alert = function (message) {
    window.__alerts.push(String(message));
    return real.call(window, message);
  };
  window.__animationsStarted = [];
  window.addEventListener('animationstart', (e) => window.__animationsStarted.push(e.animationName), true);
}

// Chromium shows CR LF and a lone CR as LF; everything else as it is.
export const asShownInDialog = (text) => text.replace(/\r\n?/g, '\n');

export class PageSession {
  constructor(page) {
    this.page = page;
    this.dialogs = [];
    this.errors = [];
    page.on('dialog', (dialog) => {
      this.dialogs.push(dialog.message());
      dialog.accept().catch(() => {});
    });
    page.on('pageerror', (err) => this.errors.push(`script error: ${err.message}`));
    page.on('console', (msg) => {
      if (msg.type() !== 'error') return;
      const where = msg.location();
      this.errors.push(`console error: ${msg.text()} (${where.url}:${where.lineNumber})`);
    });
    page.on('crash', () => this.errors.push('the page crashed'));
  }

  async open(file) {
    await this.page.goto(pathToFileURL(file).href, { waitUntil: 'load' });
  }

  // The argument of every alert() so far, in order.
  alerts() {
    return this.page.evaluate(() => window.__alerts);
  }

  // Waits until `count` alerts were shown, then compares them exactly.
  async expectAlerts(expected) {
    await this.page.waitForFunction((n) => window.__alerts.length >= n, expected.length, { timeout: WAIT_MS })
      .catch(() => {});
    assert.deepEqual(await this.alerts(), expected, 'alert() arguments');
    assert.deepEqual(this.dialogs, expected.map(asShownInDialog), 'dialog texts shown by Chromium');
  }

  // Waits until every animation in `names` has started at least once.
  async expectAnimationsStarted(names) {
    await this.page.waitForFunction((want) => want.every((n) => window.__animationsStarted.includes(n)), names,
      { timeout: WAIT_MS }).catch(() => {});
    const started = await this.page.evaluate(() => [...new Set(window.__animationsStarted)]);
    assert.deepEqual(started.filter((n) => names.includes(n)).sort(), [...names].sort(), 'animations started');
  }

  assertClean() {
    assert.deepEqual(this.errors, [], `the page logged errors:\n${this.errors.join('\n')}`);
  }
}

// Opens `file` in a fresh page, runs `body` with the session, and fails when
// the page logged any error, also when `body` itself passed.
export async function withPage(file, body) {
  const b = await browser();
  const page = await b.newPage();
  page.setDefaultTimeout(WAIT_MS);
  await page.addInitScript(recordPageEvents);
  const session = new PageSession(page);
  try {
    await session.open(file);
    await body(session);
    // Let late errors of the last action arrive.
    await page.waitForTimeout(50);
  } catch (err) {
    if (session.errors.length) err.message += `\nthe page also logged:\n${session.errors.join('\n')}`;
    throw err;
  } finally {
    await page.close().catch(() => {});
  }
  session.assertClean();
}
