// What beginners type in the expression fields works as they mean it: one
// small page per row, whose page variables must end with the given values
// and whose alerts must come in the given order.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { promisify } from 'node:util';
import { RENDER, requireTools, scratch, withPage } from '../harness.mjs';

const run = promisify(execFile);

const brick = (btype, props = {}, slots = {}) => ({ btype, props, slots });
const alert = (text) => brick('alert', { text });
const setVar = (name, value) => brick('set-var', { name, value });
const addVar = (name, value) => brick('add-var', { name, value });
const ifThen = (v, op, value, then, otherwise = []) => brick('if', { var: v, op, value }, { then, else: otherwise });
const repeat = (times, body) => brick('repeat', { times }, { body });

const rows = [
  { name: 'repeat 3 * 2', onload: [repeat('3 * 2', [addVar('次数', '1')])], vars: { 次数: 6 } },
  { name: 'a quoted name', onload: [setVar('名字', '"小明"'), ifThen('名字', '==', '"小明"', [alert('是小明')])],
    vars: { 名字: '小明' }, alerts: ['是小明'] },
  { name: 'single quotes', onload: [setVar('名字', "'小红'")], vars: { 名字: '小红' } },
  { name: '分数 + 1', onload: [setVar('分数', '4'), setVar('分数', '分数 + 1')], vars: { 分数: 5 } },
  { name: 'blanks of Chinese input', onload: [setVar('分数', '分数\u3000+\u30001')], vars: { 分数: 1 } },
  { name: '(a + b) % 2 == 0', onload: [setVar('a', '3'), setVar('b', '5'), setVar('偶数', '(a + b) % 2 == 0')],
    vars: { 偶数: true } },
  { name: 'a condition that goes on', onload: [setVar('分数', '7'),
    ifThen('分数', '>', '5 && 分数 < 10', [alert('在中间')], [alert('不在中间')])], alerts: ['在中间'] },
  { name: 'add an expression', onload: [setVar('金币', '4'), addVar('分数', '金币 * 2')], vars: { 分数: 8 } },
  { name: 'text and number', onload: [setVar('分数', '3'), setVar('话', '"分数：" + 分数')], vars: { 话: '分数：3' } },
  { name: 'signs and not', onload: [setVar('分数', '+ +1'), setVar('生命', '- -2'),
    setVar('等级', '!(分数 > 3) || 分数 === 5')], vars: { 分数: 1, 生命: 2, 等级: true } },
  { name: 'comparing texts', onload: [setVar('等级', '"abc" < "abd"')], vars: { 等级: true } },
  { name: 'a very large number', onload: [setVar('金币', '1e999'), ifThen('金币', '>', '1000', [alert('很大')])],
    alerts: ['很大'] },
  // The block's own arithmetic takes the expression whole: 随机数 between
  // 等级 + 1 and 等级 * 2 (4 to 6) stays inside, draw after draw.
  { name: 'random between two expressions', onload: [setVar('等级', '3'), repeat('100 * 2', [
    brick('random', { var: '金币', min: '等级 + 1', max: '等级 * 2' }),
    ifThen('金币', '>', '等级 * 2', [setVar('次数', '次数 + 1')]),
    ifThen('金币', '<', '等级 + 1', [setVar('次数', '次数 + 1')]),
  ])], vars: { 次数: 0 } },
  { name: 'wait an expression', onload: [alert('开始'), brick('wait', { seconds: '0.05 + 0.05' }), setVar('生命', 'true')],
    vars: { 生命: true }, alerts: ['开始'] },
];

function pageOf(row) {
  return brick('page', { bgcolor: '#ffffff', bgimage: '' }, {
    body: [brick('h1', { text: '算一算' }, { style: [], hover: [], leave: [] })],
    onload: [...row.onload, alert('算完了')],
    animations: [],
    functions: [],
  });
}

describe('beginner expressions', { concurrency: 4 }, () => {
  rows.forEach((row, index) => {
    test(row.name, async () => {
      requireTools();
      const base = path.join(scratch(), `expression_${index}`);
      fs.writeFileSync(`${base}.brick`, JSON.stringify(pageOf(row), null, 2));
      await run(RENDER, [`${base}.brick`, '-o', `${base}.html`], { timeout: 20_000 });
      await withPage(`${base}.html`, async (s) => {
        await s.expectAlerts([...(row.alerts ?? []), '算完了']);
        const names = Object.keys(row.vars ?? {});
        const got = await s.page.evaluate((list) => Object.fromEntries(list.map((n) => [n, globalThis.eval(n)])), names);
        assert.deepEqual(got, row.vars ?? {});
      });
    });
  });
});
