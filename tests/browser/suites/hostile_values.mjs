// A value in a number, name, operator, colour or size field that tries to
// end its expression, statement or declaration, one page per field. No
// injected script runs (the marker global stays unset), no injected style
// applies (no outline appears), and the page's own blocks still work.
// Then hostile addresses, in every address field at once, and hostile
// expressions, in every expression field at once: nothing runs, nothing is
// opened, and the page goes on.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
import { RENDER, requireTools, scratch, withPage } from '../harness.mjs';

const run = promisify(execFile);

const brick = (btype, props = {}, slots = {}) => ({ btype, props, slots });
const alert = (text) => brick('alert', { text });
const SCRIPT = 'window.hacked = 1';
const OUTLINE = 'outline:9px solid red';

// A page with a heading (bold, plus `style`), an input, the `onload` bricks
// followed by a last alert, and the `functions`.
function page({ style = [], onload = [], functions = [], animations = [], bgcolor = '#ffffff' }) {
  return brick('page', { bgcolor, bgimage: '' }, {
    body: [
      brick('h1', { text: '标题' }, { style: [brick('bold'), ...style], hover: [], leave: [] }),
      brick('input', { placeholder: '', name: '输入框1' }, { style: [] }),
    ],
    onload: [...onload, alert('页面正常')],
    animations,
    functions,
  });
}

const rows = [
  // Script.
  { field: 'repeat 几次', value: `0; i++) {} ${SCRIPT}; for (let i = 0; i < 0`,
    page: (v) => page({ onload: [brick('repeat', { times: v }, { body: [alert('循环')] })] }), alerts: [] },
  { field: 'wait 几秒', value: `0)); ${SCRIPT}; ((0`,
    page: (v) => page({ onload: [brick('wait', { seconds: v })] }), alerts: [] },
  { field: 'set-var 变量', value: `x = 0; ${SCRIPT}; var y`,
    page: (v) => page({ onload: [brick('set-var', { name: v, value: '7' }),
      brick('if', { var: v, op: '==', value: '7' }, { then: [alert('同一个变量')], else: [] })] }),
    alerts: ['同一个变量'] },
  { field: 'set-var 等于', value: `1; ${SCRIPT}`,
    page: (v) => page({ onload: [brick('set-var', { name: '分数', value: v }),
      brick('if', { var: '分数', op: '==', value: v }, { then: [alert('当作文字')], else: [] })] }),
    alerts: ['当作文字'] },
  { field: 'add-var 变量', value: `分数 = 0, ${SCRIPT}, 分数`,
    page: (v) => page({ onload: [brick('set-var', { name: v, value: '1' }), brick('add-var', { name: v, value: '2' }),
      brick('if', { var: v, op: '==', value: '3' }, { then: [alert('加好了')], else: [] })] }),
    alerts: ['加好了'] },
  { field: 'add-var 加多少', value: `1; ${SCRIPT}`,
    page: (v) => page({ onload: [brick('add-var', { name: '分数', value: v })] }), alerts: [] },
  { field: 'get-input 存到', value: `分数 = 0; ${SCRIPT}; var x`,
    page: (v) => page({ onload: [brick('get-input', { name: '输入框1', var: v }),
      brick('if', { var: v, op: '==', value: '' }, { then: [alert('读到了')], else: [] })] }),
    alerts: ['读到了'] },
  { field: 'random 存到', value: `分数 = 0; ${SCRIPT}; var x`,
    page: (v) => page({ onload: [brick('random', { var: v, min: '4', max: '4' }),
      brick('if', { var: v, op: '==', value: '4' }, { then: [alert('随机好了')], else: [] })] }),
    alerts: ['随机好了'] },
  { field: 'random 最小', value: `1)) + 1; ${SCRIPT}; ((1`,
    page: (v) => page({ onload: [brick('random', { var: '分数', min: v, max: '1' })] }), alerts: [] },
  { field: 'random 最大', value: `1)); ${SCRIPT}; ((1`,
    page: (v) => page({ onload: [brick('random', { var: '分数', min: '1', max: v })] }), alerts: [] },
  { field: 'if 变量', value: `1) { ${SCRIPT} } if (分数`,
    page: (v) => page({ onload: [brick('if', { var: v, op: '==', value: '0' }, { then: [alert('那么')], else: [] })] }),
    alerts: ['那么'] },
  { field: 'if 比较', value: `> 0 || (${SCRIPT}) || 分数 <`,
    page: (v) => page({ onload: [brick('if', { var: '分数', op: v, value: '0' },
      { then: [alert('那么')], else: [alert('否则')] })] }),
    alerts: ['否则'] },
  { field: 'if 值', value: `0 || (${SCRIPT})`,
    page: (v) => page({ onload: [brick('if', { var: '分数', op: '==', value: v }, { then: [alert('那么')], else: [] })] }),
    alerts: [] },
  { field: 'call-func 函数', value: `(${SCRIPT}, sayHi)`,
    page: (v) => page({ onload: [brick('call-func', { name: v })],
      functions: [brick('define-func', { name: v }, { body: [alert('函数正常')] })] }),
    alerts: ['函数正常'] },
  { field: 'define-func 函数名', value: ` f() {} ${SCRIPT}; async function g `,
    page: (v) => page({ onload: [brick('call-func', { name: v })],
      functions: [brick('define-func', { name: v }, { body: [alert('函数正常')] })] }),
    alerts: ['函数正常'] },
  // Style.
  { field: 'text-color 颜色', value: `red;${OUTLINE}`, page: (v) => page({ style: [brick('text-color', { color: v })] }) },
  { field: 'bg-color 颜色', value: `red;${OUTLINE}`, page: (v) => page({ style: [brick('bg-color', { color: v })] }) },
  { field: 'page 背景颜色', value: `#fff;${OUTLINE}`, page: (v) => page({ bgcolor: v }) },
  { field: 'font-size 大小', value: `18px;${OUTLINE}`, page: (v) => page({ style: [brick('font-size', { size: v })] }) },
  { field: 'radius 圆角', value: `6px;${OUTLINE}`, page: (v) => page({ style: [brick('radius', { size: v })] }) },
  { field: 'rotate 度', value: `0deg);${OUTLINE};transform:rotate(0`,
    page: (v) => page({ style: [brick('rotate', { value: v })] }) },
  { field: 'scale 倍', value: `1);${OUTLINE};x:(1`, page: (v) => page({ style: [brick('scale', { value: v })] }) },
  { field: 'translateX 像素', value: `0px);${OUTLINE};x:(0`,
    page: (v) => page({ style: [brick('translateX', { value: v })] }) },
  { field: 'translateY 像素', value: `0px);${OUTLINE};x:(0`,
    page: (v) => page({ style: [brick('translateY', { value: v })] }) },
  { field: 'use-anim 秒', value: `1s;${OUTLINE};x:1`,
    page: (v) => page({ style: [brick('use-anim', { name: 'fadeIn', duration: v, loop: '1次' })] }) },
  { field: 'use-anim 动画 and define-anim 动画名', value: `x {} h1 { ${OUTLINE} } @keyframes y`,
    page: (v) => page({ style: [brick('use-anim', { name: v, duration: '1', loop: '无限' })],
      animations: [brick('define-anim', { name: v, duration: '1' },
        { from: [brick('opacity', { value: '0' })], to: [brick('opacity', { value: '100' })] })] }),
    animation: true },
];

async function renderRow(row, index) {
  requireTools();
  const base = path.join(scratch(), `hostile_${row.kind ?? 'field'}_${index}`);
  fs.writeFileSync(`${base}.brick`, JSON.stringify(row.page(row.value), null, 2));
  await run(RENDER, [`${base}.brick`, '-o', `${base}.html`], { timeout: 20_000 });
  return `${base}.html`;
}

describe('hostile values', { concurrency: 4 }, () => {
  rows.forEach((row, index) => {
    test(`${row.field}: ${row.value}`, async () => {
      await withPage(await renderRow(row, index), async (s) => {
        await s.expectAlerts([...(row.alerts ?? []), '页面正常']);
        if (row.animation) await s.expectAnimationsStarted([row.value.trim()]);
        const got = await s.page.evaluate(() => ({
          hacked: typeof window.hacked,
          outline: [document.body, document.querySelector('h1')].map((e) => getComputedStyle(e).outlineStyle),
          bold: getComputedStyle(document.querySelector('h1')).fontWeight,
          scripts: document.scripts.length,
        }));
        assert.deepEqual(got, { hacked: 'undefined', outline: ['none', 'none'], bold: '700', scripts: 1 });
      });
    });
  });
});

// Addresses that would run script, open a page of their own or a file, or
// hide what they are. Each goes into the link, the picture, the video, the
// background, a page-load 打开网页 and a button's 打开网页.
const HOSTILE_ADDRESSES = [
  `javascript:${SCRIPT}`,
  `JavaScript:${SCRIPT}`,
  ` \u3000javascript:${SCRIPT}`,
  `java\tscript:${SCRIPT}`,
  `java\nscript:${SCRIPT}`,
  `\u0001javascript:${SCRIPT}`,
  `vbscript:${SCRIPT}`,
  `data:text/html,<script>${SCRIPT}</script>`,
  `data:text/html;base64,${Buffer.from(`<script>${SCRIPT}</script>`).toString('base64')}`,
  'https://example.invalid/\n',
  // Pictures and videos may come from a file; a link may not go to one.
  { address: 'file:///etc/passwd', linkOnly: true },
].map((row) => (typeof row === 'string' ? { address: row } : row));

function addressPage({ address, linkOnly }) {
  const media = linkOnly ? [] : [brick('img', { src: address, alt: '图' }, { style: [] }),
    brick('video', { src: address }, { style: [] })];
  return brick('page', { bgcolor: '#ffffff', bgimage: linkOnly ? '' : address }, {
    body: [
      brick('a', { text: '链接', href: address }, { style: [], hover: [], leave: [] }),
      ...media,
      brick('button', { text: '跳转' }, {
        onclick: [brick('goto', { url: address }), alert('按钮正常')], style: [], hover: [], leave: [],
      }),
    ],
    onload: [brick('goto', { url: address }), alert('页面正常')],
    animations: [],
    functions: [],
  });
}

// Expressions that call, assign, reach into objects, or try to leave the
// script element or the line; and bare names of the window's functions,
// which are plain but call nothing. Each goes into 设变量 等于, 变量加 加多少,
// 等一下 几秒, 随机数 最小 and 最大, 重复 几次 and 如果 值.
const HOSTILE_EXPRESSIONS = [
  SCRIPT,
  `(${SCRIPT})`,
  'hacked = 1',
  `[${SCRIPT}]`,
  `1, ${SCRIPT}`,
  '`${window.hacked = 1}`',
  `eval("${SCRIPT}")`,
  `Function("${SCRIPT}")()`,
  `constructor.constructor("${SCRIPT}")()`,
  `分数 += 1, ${SCRIPT}`,
  `a\u2028${SCRIPT}`,
  `1 <!-- 2\n${SCRIPT}`,
  `"x\u2028" + (${SCRIPT})`,
  `"</script><script>${SCRIPT}</script>"`,
  `'<!--<script>' + "</script><script>${SCRIPT}</script>"`,
  `'\\x3c/script><script>${SCRIPT}</script>'`,
  `-->${SCRIPT}`,
  'a--b',
  'alert',
  'eval',
  'fetch + 1',
  '+ +alert',
  'constructor',
  '__proto__',
];

function expressionPage(value) {
  return page({
    onload: [
      brick('set-var', { name: '分数', value }),
      brick('add-var', { name: '分数', value }),
      brick('wait', { seconds: value }),
      brick('random', { var: '金币', min: value, max: value }),
      brick('repeat', { times: value }, { body: [alert('循环')] }),
      brick('if', { var: '分数', op: '==', value }, { then: [alert('那么')], else: [] }),
    ],
  });
}

describe('hostile addresses', { concurrency: 4 }, () => {
  HOSTILE_ADDRESSES.forEach((row, index) => {
    test(`${JSON.stringify(row.address)} goes nowhere and loads nothing`, async () => {
      const file = await renderRow({ kind: 'address', value: row, page: addressPage }, index);
      await withPage(file, async (s) => {
        await s.expectAlerts(['页面正常']);
        await s.page.getByText('链接', { exact: true }).click();
        await s.page.getByRole('button', { name: '跳转', exact: true }).click();
        await s.expectAlerts(['页面正常', '按钮正常']);
        const got = await s.page.evaluate(() => ({
          hacked: typeof window.hacked,
          where: location.href,
          href: document.querySelector('a').hasAttribute('href'),
          media: [...document.querySelectorAll('img, video')].filter((e) => e.hasAttribute('src')).length,
          background: getComputedStyle(document.body).backgroundImage,
          navigations: document.scripts[0].text.includes('location.href'),
        }));
        assert.deepEqual(got, {
          hacked: 'undefined', where: pathToFileURL(file).href, href: false, media: 0,
          background: 'none', navigations: false,
        });
      });
    });
  });
});

describe('hostile expressions', { concurrency: 4 }, () => {
  HOSTILE_EXPRESSIONS.forEach((value, index) => {
    test(`${JSON.stringify(value)} runs nothing in any expression field`, async () => {
      const file = await renderRow({ kind: 'expression', value, page: expressionPage }, index);
      await withPage(file, async (s) => {
        await s.expectAlerts(['页面正常']);
        const got = await s.page.evaluate(() => ({
          hacked: typeof window.hacked,
          scripts: document.scripts.length,
          bold: getComputedStyle(document.querySelector('h1')).fontWeight,
        }));
        assert.deepEqual(got, { hacked: 'undefined', scripts: 1, bold: '700' });
      });
    });
  });
});
