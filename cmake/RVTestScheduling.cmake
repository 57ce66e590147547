# How CTest shares the machine among the tests (scripts/test). The programs that drive the built
# program under a virtual X display (tests/app/keys) spend most of their time waiting for it, at
# about a quarter of a core each; every other test keeps a core busy. Each test names what it
# takes: "display" for the first kind, "cpu" for the rest, and scripts/test gives CTest a resource
# file with one "cpu" slot a core and two "display" slots, so that two window tests run beside as
# many busy tests as there are cores. CTest run without a resource file ignores this.
#
# COST orders the tests on a fresh build folder, which has no timings of earlier runs: the
# longest start first, so that none of them is left running alone at the end. The figures are
# seconds of one run on an idle machine; CTest prefers its own measurements once it has them.

# Called at the end of each CMakeLists.txt that adds tests (CTest's properties are set where the
# tests were added).
function(rv_schedule_directory_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  set(costs
    printing 150 e2e 90 import_word 80 import_html 75 roundtrip 70 tables 55 app 50 export 40
    spelling 20 editing 20 canvasfm 16 fidelity 13 layout 12 document 10 app_window 12
    app_mouse_drag 135 app_nested_cells 125 app_next_style 105 app_cell_select 60
    app_format_keys 60 app_cell_click_keys 55 app_cell_editor_nested 50 app_para_table 50
    app_long_line 45 app_cell_editor_outer 40 app_paste 45 app_font_boxes 42 app_table_paint 41
    app_start 35 app_keys 35 app_clipboard_rtf 24 app_preview_zoom 14)
  foreach(t IN LISTS tests)
    get_test_property(${t} LABELS labels)
    if(labels AND "window" IN_LIST labels)
      set_tests_properties(${t} PROPERTIES RESOURCE_GROUPS "display:1")
    else()
      set_tests_properties(${t} PROPERTIES RESOURCE_GROUPS "cpu:1")
    endif()
    # A part of a program run in parts (NAME_KofN) costs its share of the program.
    set(program ${t})
    set(parts 1)
    if(t MATCHES "^(.+)_[0-9]+of([0-9]+)$")
      set(program ${CMAKE_MATCH_1})
      set(parts ${CMAKE_MATCH_2})
    endif()
    list(FIND costs ${program} at)
    if(at GREATER_EQUAL 0)
      math(EXPR at "${at} + 1")
      list(GET costs ${at} cost)
      math(EXPR cost "${cost} / ${parts}")
      set_tests_properties(${t} PROPERTIES COST ${cost})
    endif()
  endforeach()
endfunction()
