# The Qt side of this folder: the save, open, preview, export and sample
# commands of the main window, in tovani_editor.
target_sources(tovani_editor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/project_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_command.cpp
)
target_link_libraries(tovani_editor PUBLIC tovani_projects)
