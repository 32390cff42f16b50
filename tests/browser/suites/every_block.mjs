// One page that uses every action block and every style block
// (fixtures/every_block.brick); the goto target is fixtures/second.brick.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { render, withPage } from '../harness.mjs';

async function everyBlockPage() {
  await render('second.brick', 'second.html');
  return render('every_block.brick', 'every_block.html');
}

// The endless spin at the bottom sweeps over the page and would catch the
// mouse; the tests that move the mouse stop all animations first.
async function withStillPage(body) {
  await withPage(await everyBlockPage(), async (s) => {
    await s.page.evaluate(() => document.getAnimations().forEach((a) => a.cancel()));
    await body(s);
  });
}

const RED = 'rgb(231, 76, 60)';        // #E74C3C
const NAVY = 'rgb(44, 62, 80)';        // #2C3E50
const GREEN = 'rgb(46, 204, 113)';     // #2ECC71
const PURPLE = 'rgb(155, 89, 182)';    // #9B59B6
const ORANGE = 'rgb(230, 126, 34)';    // #E67E22
const PINK = 'rgb(233, 30, 99)';       // #E91E63
const GREY = 'rgb(149, 165, 166)';     // #95A5A6
const YELLOW = 'rgb(241, 196, 15)';    // #F1C40F

const button = (page, name) => page.getByRole('button', { name, exact: true });

// Text, inline colour and computed colour of element `index` of `selector`.
function stateOf(page, selector, index = 0) {
  return page.evaluate(([sel, i]) => {
    const el = document.querySelectorAll(sel)[i];
    return { text: el.textContent, inline: el.style.color, color: getComputedStyle(el).color };
  }, [selector, index]);
}

// Somewhere on the page with no mouse actions, to leave the element before.
const moveAway = (page) => page.getByRole('heading', { name: '每个积木都试一遍' }).hover();

describe('every block', { concurrency: 4 }, () => {
  test('the page-load handler ran and every page variable is declared', async () => {
    await withPage(await everyBlockPage(), async ({ page }) => {
      assert.deepEqual(await page.evaluate('[分数, 次数, 生命, 等级, 金币]'), [0, 0, 0, 0, 105],
        'onload sets 金币 to 100 and adds 5; the others start at 0');
      assert.deepEqual(await page.evaluate('[typeof 慢慢来, typeof 什么也不干]'), ['function', 'function']);
    });
  });

  test('hover and leave run on the element under the mouse (this)', async () => {
    await withStillPage(async ({ page }) => {
      // Two paragraphs with the same hover actions: only the hovered one changes.
      await page.getByText('悬停段落', { exact: true }).hover();
      assert.deepEqual(await stateOf(page, 'p', 0), { text: '鼠标在段落上', inline: RED, color: RED });
      assert.deepEqual(await stateOf(page, 'p', 1), { text: '旁边的段落', inline: '', color: 'rgb(34, 34, 34)' });
      await moveAway(page);
      assert.deepEqual(await stateOf(page, 'p', 0), { text: '鼠标离开段落', inline: NAVY, color: NAVY });
      assert.equal((await stateOf(page, 'p', 1)).text, '旁边的段落', 'the leave of one paragraph leaves the other alone');

      await page.getByText('小标题', { exact: true }).hover();
      assert.equal((await stateOf(page, 'h3')).inline, GREEN);
      await moveAway(page);
      assert.equal((await stateOf(page, 'h3')).inline, PURPLE);

      // The span's hover runs with this = span; the event bubbles to the
      // box around it, whose own hover runs with this = div.
      await page.getByText('方框里的小字', { exact: true }).hover();
      assert.deepEqual(await stateOf(page, 'div span'), { text: '小字被指到了', inline: '', color: ORANGE });
      assert.equal((await stateOf(page, 'div')).inline, ORANGE);

      await page.getByText('链接文字', { exact: true }).hover();
      assert.equal((await stateOf(page, 'a')).inline, PINK);
      await moveAway(page);
      assert.equal((await stateOf(page, 'a')).inline, GREY);

      await page.getByText('区块标题', { exact: true }).hover();
      assert.equal((await stateOf(page, 'section')).text.trim(), '区块标题', 'entering the section changes nothing');
      await moveAway(page);
      assert.equal((await stateOf(page, 'section')).text, '区块离开了');
    });
  });

  test('a button runs hover, click and leave on itself', async () => {
    await withStillPage(async ({ page }) => {
      const three = button(page, '三件事');
      await three.hover();
      assert.equal(await three.evaluate((b) => b.style.color), YELLOW);
      await three.click();
      assert.equal(await page.evaluate(() => document.querySelectorAll('button')[0].textContent), '按钮被点了');
      await moveAway(page);
      assert.deepEqual(await stateOf(page, 'button', 0), { text: '按钮被点了', inline: NAVY, color: NAVY });
      assert.equal(await button(page, '读取输入').evaluate((b) => b.style.color), '', 'other buttons untouched');
    });
  });

  test('if compares with ==, >, <, != and takes the else branch when false', async () => {
    await withStillPage(async (s) => {
      await button(s.page, '比较').click();
      await s.expectAlerts([
        '==:是', '==:否', '>:是', '>:否', '<:是', '<:否', '!=:是', '!=:否', '嵌套的如果',
      ]);
      assert.equal(await s.page.evaluate('分数'), 6);
    });
  });

  test('nested repeat loops run inner × outer times', async () => {
    await withStillPage(async ({ page }) => {
      await button(page, '循环').click();
      assert.equal(await page.evaluate('次数'), 3 * 4 + 2 * 100);
      await button(page, '循环').click();
      assert.equal(await page.evaluate('次数'), 212, 'set-var resets the counter on every click');
    });
  });

  test('random stays within its bounds and reaches both ends', async () => {
    await withStillPage(async ({ page }) => {
      await button(page, '随机').click();
      // Each click runs the handler to its end synchronously (no wait in it).
      const draws = await page.evaluate(() => {
        const btn = [...document.querySelectorAll('button')].find((b) => b.textContent === '随机');
        const out = [[金币, 生命]];
        for (let k = 0; k < 400; k += 1) {
          btn.click();
          out.push([金币, 生命]);
        }
        return out;
      });
      const coins = new Set(draws.map(([c]) => c));
      const lives = new Set(draws.map(([, l]) => l));
      assert.ok(draws.every(([c, l]) => Number.isInteger(c) && Number.isInteger(l)), 'whole numbers only');
      assert.deepEqual([...coins].sort((a, b) => a - b), [3, 4, 5], 'random 3..5');
      assert.deepEqual([...lives].sort((a, b) => a - b), [-2, -1, 0, 1, 2], 'random -2..2');
    });
  });

  test('get-input reads the input named with a blank into its variable', async () => {
    await withStillPage(async ({ page }) => {
      const box = page.getByPlaceholder('输入点什么');
      assert.equal(await box.getAttribute('id'), 'inp_名字_框');
      await box.fill('42 号');
      await button(page, '读取输入').click();
      assert.equal(await page.evaluate('等级'), '42 号');
    });
  });

  test('wait pauses and call-func waits for the user function', async () => {
    await withStillPage(async ({ page }) => {
      // Each step is logged by the button's own text setter, at the moment the
      // page sets it: before any timer that follows it starts.
      await page.evaluate(() => {
        const btn = [...document.querySelectorAll('button')].find((b) => b.textContent === '等待');
        const { set } = Object.getOwnPropertyDescriptor(Node.prototype, 'textContent');
        window.__steps = [];
        Object.defineProperty(btn, 'textContent', {
          configurable: true,
          get() { return this.firstChild?.data ?? ''; },
          set(text) {
            window.__steps.push({ text, at: performance.now(), life: 生命 });
            set.call(this, text);
          },
        });
      });
      await button(page, '等待').click();
      await page.waitForFunction(() => window.__steps.some((s) => s.text === '完成'));
      const steps = await page.evaluate(() => window.__steps);
      assert.deepEqual(steps.map((s) => s.text), ['开始', '等完了', '完成'], 'set-text steps in order');
      const [start, waited, done] = steps;
      assert.ok(waited.at - start.at >= 240, `wait 0.25 s took ${Math.round(waited.at - start.at)} ms`);
      assert.ok(done.at - waited.at >= 240,
        `call-func returned after ${Math.round(done.at - waited.at)} ms; the function waits 0.25 s`);
      assert.equal(done.life, 2, 'the user function ran to its end before the next step');
    });
  });

  test('goto opens the second local page', async () => {
    await withStillPage(async ({ page }) => {
      await button(page, '去第二页').click();
      await page.waitForURL(/\/second\.html$/);
      assert.equal(await page.locator('h1').textContent(), '第二页');
    });
  });

  test('inline style blocks compute to their values', async () => {
    await withPage(await everyBlockPage(), async ({ page }) => {
      const got = await page.evaluate(() => {
        const el = [...document.querySelectorAll('h2')].find((h) => h.textContent === '静态样式');
        const cs = getComputedStyle(el);
        const m = new DOMMatrix(cs.transform);
        const want = new DOMMatrix('rotate(4deg) scale(1.25) translateX(10px) translateY(-5px)');
        const same = ['a', 'b', 'c', 'd', 'e', 'f'].every((k) => Math.abs(m[k] - want[k]) < 1e-3);
        return {
          color: cs.color, background: cs.backgroundColor, fontSize: cs.fontSize, radius: cs.borderTopLeftRadius,
          align: cs.textAlign, weight: cs.fontWeight, opacity: cs.opacity,
          transform: el.style.transform, matrixMatches: same, animation: cs.animationName,
        };
      });
      assert.deepEqual(got, {
        color: PURPLE, // the second text colour replaces the first
        background: YELLOW,
        fontSize: '32px',
        radius: '24px',
        align: 'center',
        weight: '700',
        opacity: '0.5',
        transform: 'rotate(4deg) scale(1.25) translateX(10px) translateY(-5px)',
        matrixMatches: true,
        animation: 'none',
      });
    });
  });

  test('use-anim applies the defined keyframes, endless or once', async () => {
    await withPage(await everyBlockPage(), async (s) => {
      const { page } = s;
      await s.expectAnimationsStarted(['转圈', '淡入']);
      const anims = await page.evaluate(() => Object.fromEntries(['转圈的字', '淡入一次'].map((text) => {
        const el = [...document.querySelectorAll('p')].find((p) => p.textContent === text);
        const cs = getComputedStyle(el);
        return [text, {
          name: cs.animationName, duration: cs.animationDuration, count: cs.animationIterationCount,
          timing: cs.animationTimingFunction,
        }];
      })));
      assert.deepEqual(anims, {
        转圈的字: { name: '转圈', duration: '2s', count: 'infinite', timing: 'ease' },
        淡入一次: { name: '淡入', duration: '0.5s', count: '1', timing: 'ease' },
      });

      const frames = await page.evaluate(() => {
        const rules = [...document.styleSheets].flatMap((s) => [...s.cssRules]);
        const pick = (st) => ({
          color: st.color, background: st.backgroundColor, fontSize: st.fontSize, radius: st.borderTopLeftRadius,
          align: st.textAlign, weight: st.fontWeight, opacity: st.opacity, transform: st.transform,
        });
        return Object.fromEntries(rules.filter((r) => r instanceof CSSKeyframesRule)
          .map((r) => [r.name, [...r.cssRules].map((k) => ({ at: k.keyText, ...pick(k.style) }))]));
      });
      assert.deepEqual(frames, {
        转圈: [
          { at: '0%', color: RED, background: 'rgb(255, 255, 255)', fontSize: '14px', radius: '0px',
            align: 'center', weight: 'bold', opacity: '0',
            transform: 'rotate(0deg) scale(1) translateX(0px) translateY(0px)' },
          { at: '100%', color: GREEN, background: NAVY, fontSize: '32px', radius: '999px',
            align: '', weight: '', opacity: '1',
            transform: 'rotate(360deg) scale(2) translateX(20px) translateY(10px)' },
        ],
        淡入: [
          { at: '0%', color: '', background: '', fontSize: '', radius: '', align: '', weight: '', opacity: '0', transform: '' },
          { at: '100%', color: '', background: '', fontSize: '', radius: '', align: '', weight: '', opacity: '1', transform: '' },
        ],
      });

      // Held at its start, the endless animation shows the "from" values.
      const atStart = await page.evaluate(() => {
        const el = [...document.querySelectorAll('p')].find((p) => p.textContent === '转圈的字');
        const [anim] = el.getAnimations();
        anim.pause();
        anim.currentTime = 0;
        const cs = getComputedStyle(el);
        return { color: cs.color, opacity: cs.opacity, fontSize: cs.fontSize };
      });
      assert.deepEqual(atStart, { color: RED, opacity: '0', fontSize: '14px' });
    });
  });
});
