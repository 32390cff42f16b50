// Generated pages in headless Chromium. One browser serves every test; each
// test opens its own pages.

import { after } from 'node:test';
import { shutdown } from './harness.mjs';

import './suites/sample_page.mjs';
import './suites/every_block.mjs';
import './suites/robustness.mjs';
import './suites/hostile_values.mjs';
import './suites/beginner_expressions.mjs';

// Left out of the child runs that these checks start themselves.
if (!process.env.TOVANI_BROWSER_CHILD) await import('./suites/harness_checks.mjs');

after(shutdown);
