#pragma once
// The preview shows each new page as a new load; this script, given to the
// preview's page, keeps the scroll position from one load to the next where
// the new page allows.

#include <QWebEngineScript>

namespace tovani {

QWebEngineScript keep_scroll_script();

}  // namespace tovani
