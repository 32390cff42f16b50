# The Qt side: the fetch, the off-thread load behind a busy window, and the
# extension panel of the main window.
target_sources(tovani_editor PRIVATE
  extension_fetch.cpp
  busy_window.cpp
  background_load.cpp
  extension_panel.cpp
  app_ext_manager.cpp
)
target_link_libraries(tovani_editor PUBLIC tovani_extensions_core)
