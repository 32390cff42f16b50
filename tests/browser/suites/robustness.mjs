// A page whose texts hold quotes, backslashes, < > &, line breaks,
// </script>, </style>, CJK and emoji in every place a user can type them
// (fixtures/nasty_texts.brick). It must load without any error, keep each
// text exactly, and run no script that a text smuggles in.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { render, scratch, withPage } from '../harness.mjs';

// The texts of the fixture, as typed.
const NASTY = 'A "双引号" \'单引号\' 反斜杠\\ <b>粗</b> & &amp; > 换行\n第二行 ' +
  '</script><script>alert("坏")</script> </style> <!-- 注释 --> 中文汉字 😀🎉 \u2028\u2029 \t 结尾\\';
const INPUT_NAME = '名"字 <框>\\&\'😀 </script>\n换行\u2028';
const LINK = '第二页.html?问="引号"&x=<y>\'单\'#段落 </script>';
const BUTTON_ALERTS = [
  NASTY,
  '回车换行\r\n结尾反斜杠\\',
  '`${1+1}` \\u003c </SCRIPT > <\\/script> <!-- \u0001',
  '',
];
const GOTO_FRAGMENT = '#"</script>\'<>&😀';
// The picture travels in the background address itself; everything after
// '#' is ignored when it loads. The page has blanks around the address, and
// a line separator (a line break or any other control character would leave
// the picture out).
const BACKGROUND_FRAGMENT = '背景 "双引号" \'单引号\' 反斜杠\\ <b> & ' +
  '</style></script><script>alert("坏")</script> 换行\u2028😀';

// A 1 × 1 PNG, so that the pictures of the page load without a console error.
const PIXEL = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==',
  'base64');

async function nastyPage() {
  fs.writeFileSync(path.join(scratch(), 'pic.png'), PIXEL);
  await render('second.brick', 'second.html');
  return render('nasty_texts.brick', 'nasty_texts.html');
}

const button = (page, name) => page.getByRole('button', { name, exact: true });

describe('texts with special characters', { concurrency: 4 }, () => {
  test('every element keeps its text and attributes exactly', async () => {
    await withPage(await nastyPage(), async (s) => {
      await s.expectAlerts([NASTY]); // the page-load alert
      const got = await s.page.evaluate(() => {
        const text = (sel) => document.querySelector(sel).textContent;
        const input = document.querySelector('input');
        return {
          h1: text('h1'), p: text('p'), a: text('a'), li: text('li'), option: text('option'),
          button: document.querySelectorAll('button')[0].textContent,
          href: document.querySelector('a').getAttribute('href'),
          alt: document.querySelector('img').getAttribute('alt'),
          placeholder: input.getAttribute('placeholder'),
          inputId: input.id,
        };
      });
      assert.deepEqual(got, {
        h1: NASTY, p: NASTY, a: NASTY, li: NASTY, option: NASTY, button: NASTY,
        href: LINK, alt: NASTY, placeholder: NASTY,
        inputId: `inp_${INPUT_NAME.replaceAll(' ', '_')}`,
      });
    });
  });

  test('no text adds an element, an attribute or a script', async () => {
    await withPage(await nastyPage(), async (s) => {
      const got = await s.page.evaluate(() => ({
        scripts: document.scripts.length,
        styles: document.querySelectorAll('style').length,
        bold: document.querySelectorAll('b').length,
        injected: document.querySelectorAll('[data-injected]').length,
        bodyChildren: [...document.body.children].map((e) => e.tagName.toLowerCase()),
        // The rules after the page background still apply.
        buttonCursor: getComputedStyle(document.querySelector('button')).cursor,
        imgRadius: getComputedStyle(document.querySelector('img')).borderTopLeftRadius,
        // The animation name holding </style> is written as an escaped
        // identifier, so its rule stands under the name as typed.
        keyframes: [...document.styleSheets[0].cssRules].filter((r) => r instanceof CSSKeyframesRule)
          .map((r) => r.name),
        background: getComputedStyle(document.body).backgroundImage,
      }));
      assert.deepEqual({ ...got, background: undefined }, {
        scripts: 1, styles: 1, bold: 0, injected: 0,
        bodyChildren: ['h1', 'p', 'a', 'img', 'input', 'ul', 'select', 'h2',
          'button', 'button', 'button', 'button', 'script'],
        buttonCursor: 'pointer', imgRadius: '8px', keyframes: ['坏</style><b>'],
        background: undefined,
      });
      // A picture that failed to load would have logged an error; the address
      // arrives whole, line separator included.
      const address = got.background.match(/^url\("(.*)"\)$/s)?.[1].replace(/\\(.)/g, '$1');
      assert.ok(address?.startsWith(`data:image/png;base64,${PIXEL.toString('base64')}#`), got.background);
      assert.equal(decodeURIComponent(address.slice(address.indexOf('#') + 1)), BACKGROUND_FRAGMENT);
      await s.expectAlerts([NASTY]); // only the page-load alert, nothing smuggled in
    });
  });

  test('alerts show exactly their texts and set-text keeps its text', async () => {
    await withPage(await nastyPage(), async (s) => {
      await s.page.locator('button').first().click();
      await s.expectAlerts([NASTY, ...BUTTON_ALERTS]);
      assert.equal(await s.page.locator('button').first().evaluate((b) => b.textContent), `${NASTY} 改过了\r\n`);
    });
  });

  test('get-input finds an input whose name holds quotes, < >, a line break and emoji', async () => {
    await withPage(await nastyPage(), async (s) => {
      const typed = '"\'\\<>&😀 中文 </script>';
      await s.page.getByPlaceholder(NASTY).fill(typed);
      await button(s.page, '读取').click();
      assert.equal(await s.page.evaluate('分数'), typed);
    });
  });

  test('a colour with a quote stays a value and runs nothing', async () => {
    await withPage(await nastyPage(), async (s) => {
      const recolour = button(s.page, '改色');
      await recolour.click();
      await s.page.getByRole('button', { name: '改色完成', exact: true }).waitFor();
      assert.equal(await s.page.locator('button').nth(2).evaluate((b) => b.style.color), '',
        'an invalid colour leaves the inline colour unset');
      await s.expectAlerts([NASTY]);
    });
  });

  test('goto keeps quotes, </script>, < > & and emoji in the address', async () => {
    await withPage(await nastyPage(), async (s) => {
      await button(s.page, '跳转').click();
      await s.page.waitForURL(/\/second\.html#/);
      const where = await s.page.evaluate(() => ({ file: location.pathname.split('/').pop(), hash: location.hash }));
      assert.deepEqual({ ...where, hash: decodeURIComponent(where.hash) }, { file: 'second.html', hash: GOTO_FRAGMENT });
      assert.equal(await s.page.locator('h1').textContent(), '第二页');
    });
  });
});
