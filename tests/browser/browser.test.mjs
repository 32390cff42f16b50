// Generated pages in headless Chromium. One browser serves every test; each
// test opens its own pages.

import { after } from 'node:test';
import { shutdown } from './harness.mjs';

import './suites/sample_page.mjs';
import './suites/every_block.mjs';
import './suites/robustness.mjs';

after(shutdown);
