# Precompiled Qt headers for every target that compiles against QtWidgets.
#
# A window or dialog source spends a third of its compile parsing Qt's
# headers; two precompiled headers (one for the libraries and the program,
# one for the tests, which are built with other options and also want gtest)
# are built once and reused by every such target. GCC takes a precompiled
# header only when the options that shape it agree, so the anchors link
# exactly Qt6::Widgets: its macros are the ones every consumer defines too.
# Where GCC refuses the header anyway it parses the text instead and
# -Winvalid-pch says so; the result is the same, only slower.
#
# ccache caches such compiles only with the sloppiness set below, which the
# top-level CMakeLists passes to it.

option(KYV_PRECOMPILED_HEADERS "Precompile the Qt headers of window code and tests" ON)

# The Qt headers most window sources include, and the standard library they use.
set(KYV_QT_PCH_HEADERS
  <algorithm> <array> <cmath> <cstring> <functional> <map> <memory> <optional> <set>
  <string> <string_view> <unordered_map> <utility> <vector>
  <QAction> <QApplication> <QButtonGroup> <QCheckBox> <QClipboard> <QComboBox> <QDialog>
  <QDialogButtonBox> <QFileDialog> <QFontMetrics> <QFormLayout> <QFrame> <QGridLayout>
  <QGroupBox> <QHBoxLayout> <QHeaderView> <QImage> <QKeyEvent> <QLabel> <QLineEdit>
  <QListWidget> <QMdiArea> <QMdiSubWindow> <QMenu> <QMenuBar> <QMessageBox> <QMimeData>
  <QMouseEvent> <QPainter> <QPixmap> <QPlainTextEdit> <QPointer> <QPushButton>
  <QRadioButton> <QScreen> <QScrollArea> <QScrollBar> <QSpinBox> <QString> <QTabBar>
  <QTableWidget> <QTextDocument> <QTextEdit> <QTimer> <QToolButton> <QVBoxLayout> <QWidget>)

# The anchors compile an empty source of the build folder's own.
set(_kyv_pch_anchor_source ${CMAKE_BINARY_DIR}/kyv_pch_anchor.cpp)
if(NOT EXISTS ${_kyv_pch_anchor_source})
  file(WRITE ${_kyv_pch_anchor_source} "// Holds no code: the precompiled Qt headers are built beside it.\n")
endif()

# The anchor whose precompiled header the libraries and executables reuse.
function(kyv_add_qt_pch_anchors)
  if(NOT KYV_PRECOMPILED_HEADERS)
    return()
  endif()
  add_library(kyv_qt_pch OBJECT ${_kyv_pch_anchor_source})
  target_link_libraries(kyv_qt_pch PRIVATE Qt6::Widgets)
  target_precompile_headers(kyv_qt_pch PRIVATE ${KYV_QT_PCH_HEADERS})
endfunction()

# The tests' anchor: their compile options, and gtest in the header too.
function(kyv_add_qt_test_pch_anchor)
  if(NOT KYV_PRECOMPILED_HEADERS)
    return()
  endif()
  add_library(kyv_qt_test_pch OBJECT ${_kyv_pch_anchor_source})
  target_link_libraries(kyv_qt_test_pch PRIVATE Qt6::Widgets GTest::gtest)
  if(KYV_TEST_OPTIONS)
    target_compile_options(kyv_qt_test_pch PRIVATE "${KYV_TEST_OPTIONS}")
  endif()
  target_precompile_headers(kyv_qt_test_pch PRIVATE <gtest/gtest.h> ${KYV_QT_PCH_HEADERS})
endfunction()

# True when `target` links `wanted`, directly or through our libraries.
function(_kyv_links target wanted result)
  set(seen "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL wanted)
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${current} OR current MATCHES "::")
      continue()
    endif()
    get_target_property(type ${current} TYPE)
    set(props INTERFACE_LINK_LIBRARIES)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND props LINK_LIBRARIES)
    endif()
    foreach(prop IN LISTS props)
      get_target_property(libs ${current} ${prop})
      if(libs)
        foreach(lib IN LISTS libs)
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
          list(APPEND pending ${lib})
        endforeach()
      endif()
    endforeach()
  endwhile()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

function(_kyv_targets_of dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _kyv_targets_of(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Run deferred, when every target is known: each C++ target that compiles
# against QtWidgets reuses the anchor that matches its options.
function(kyv_reuse_qt_pch)
  if(NOT KYV_PRECOMPILED_HEADERS)
    return()
  endif()
  _kyv_targets_of(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    if(target STREQUAL "kyv_qt_pch" OR target STREQUAL "kyv_qt_test_pch")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(holder ${target} KYV_TEST_HOLDER)
    if(NOT sources MATCHES "\\.cpp" OR holder)
      continue()
    endif()
    _kyv_links(${target} Qt6::Widgets uses_qt)
    if(NOT uses_qt)
      continue()
    endif()
    # The tests' options are those of what kyv_add_test builds: gtest's.
    _kyv_links(${target} GTest::gtest uses_gtest)
    get_target_property(source_dir ${target} SOURCE_DIR)
    if(uses_gtest AND source_dir STREQUAL "${CMAKE_SOURCE_DIR}/tests" AND TARGET kyv_qt_test_pch)
      target_precompile_headers(${target} REUSE_FROM kyv_qt_test_pch)
    else()
      target_precompile_headers(${target} REUSE_FROM kyv_qt_pch)
    endif()
  endforeach()
endfunction()
