#include "editor/preview/keep_scroll.h"

namespace tovani {
namespace {

// Keeps the scroll position from one page to the next inside the page's
// process, with no round trip: the page going away notes where it was, the
// next one scrolls there once parsed (before pictures arrive, so it does not
// flash at the top) and again once loaded, when pictures and fonts may have
// moved things, unless the user took over in between. It runs in a world of
// its own, so the page's scripts neither see nor disturb it.
const QString KEEP_SCROLL_SCRIPT = QStringLiteral(R"((() => {
  // Each load is a reload of the same address, which the engine would
  // scroll by its own, different rule.
  history.scrollRestoration = 'manual';
  const key = 'tovani-preview-scroll';
  addEventListener('pagehide', () => {
    try { sessionStorage.setItem(key, JSON.stringify([scrollX, scrollY])); } catch (e) {}
  });
  let aim = null;
  try { aim = JSON.parse(sessionStorage.getItem(key) || 'null'); } catch (e) {}
  if (!aim) return;
  const restore = () => { if (aim) scrollTo(aim[0], aim[1]); };
  for (const type of ['wheel', 'keydown', 'mousedown', 'touchstart'])
    addEventListener(type, () => { aim = null; }, {capture: true, once: true});
  addEventListener('DOMContentLoaded', restore, {once: true});
  addEventListener('load', restore, {once: true});
})();)");

}  // namespace

QWebEngineScript keep_scroll_script() {
    QWebEngineScript script;
    script.setName(QStringLiteral("tovani-keep-scroll"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(KEEP_SCROLL_SCRIPT);
    return script;
}

}  // namespace tovani
