// The built-in sample page: animated heading, and the greeting button that
// reads the name box into a page variable.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { render, withPage } from '../harness.mjs';

const samplePage = () => render('--demo', 'sample.html');

describe('sample page', { concurrency: 4 }, () => {
  test('the heading runs the fadeInUp animation defined in the page', async () => {
    await withPage(await samplePage(), async (s) => {
      const { page } = s;
      await s.expectAnimationsStarted(['fadeInUp']);
      const heading = await page.evaluate(() => {
        const h1 = document.querySelector('h1');
        const cs = getComputedStyle(h1);
        return {
          text: h1.textContent,
          name: cs.animationName,
          duration: cs.animationDuration,
          count: cs.animationIterationCount,
          timing: cs.animationTimingFunction,
        };
      });
      assert.deepEqual(heading, {
        text: 'v7 新功能演示', name: 'fadeInUp', duration: '1s', count: '1', timing: 'ease',
      });
      const frames = await page.evaluate(() => {
        const rules = [...document.styleSheets].flatMap((s) => [...s.cssRules]);
        const rule = rules.find((r) => r instanceof CSSKeyframesRule && r.name === 'fadeInUp');
        if (!rule) return null;
        return [...rule.cssRules].map((k) => ({
          at: k.keyText, opacity: k.style.opacity, transform: k.style.transform,
        }));
      });
      assert.deepEqual(frames, [
        { at: '0%', opacity: '0', transform: 'translateY(-30px)' },
        { at: '100%', opacity: '1', transform: 'translateY(0px)' },
      ], '@keyframes fadeInUp');
    });
  });

  test('问好 greets and keeps the typed name in 分数', async () => {
    await withPage(await samplePage(), async (s) => {
      assert.equal(await s.page.evaluate('分数'), 0, '分数 starts at 0');
      assert.equal(await s.page.evaluate('typeof sayHi'), 'function', 'the user function sayHi exists');
      await s.page.getByPlaceholder('输入你的名字').fill('小明');
      await s.page.getByRole('button', { name: '问好', exact: true }).click();
      await s.expectAlerts(['你好呀！']);
      assert.equal(await s.page.evaluate('分数'), '小明');
    });
  });
});
