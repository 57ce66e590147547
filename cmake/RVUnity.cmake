# rv_unity_library(<target>): compiles <target>'s sources in batches of about RV_UNITY_BATCH files
# when RV_UNITY_LIBS is on. A batch includes each .cpp as if it were a header, so names local to
# a file (anonymous namespaces, static functions, file-scope constants) meet those of the other
# files of its batch. Files that define the same local name are not renamed: they are kept in
# different batches. RV_UNITY_CLASHES lists them, one line per name: the name, then the files
# (without folder and .cpp) that each define it. RV_UNITY_SOLO lists files compiled on their own.
# scripts/unity_check finds clashes missing from the list (README, "The test build").
set(RV_UNITY_SOLO)
set(RV_UNITY_CLASHES
)

function(rv_unity_library target)
  if(NOT RV_UNITY_LIBS)
    return()
  endif()
  # The local names of each file that other files define too.
  foreach(line ${RV_UNITY_CLASHES})
    string(REPLACE " " ";" words "${line}")
    list(POP_FRONT words name)
    foreach(f ${words})
      list(APPEND clash_${f} ${name})
    endforeach()
  endforeach()
  # Batches are filled in the order of the sources (folder by folder); a file whose local names
  # are already in the batch being filled waits for a later one.
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(waiting)
  foreach(src ${sources})
    get_filename_component(stem ${src} NAME_WE)
    if(src MATCHES "\\.cpp$" AND NOT stem IN_LIST RV_UNITY_SOLO)
      list(APPEND waiting ${src})
    endif()
  endforeach()
  set(batch 0)
  while(waiting)
    set(taken 0)
    set(names)
    set(later)
    foreach(src ${waiting})
      get_filename_component(stem ${src} NAME_WE)
      set(fits TRUE)
      if(taken GREATER_EQUAL RV_UNITY_BATCH)
        set(fits FALSE)
      endif()
      foreach(name ${clash_${stem}})
        if(name IN_LIST names)
          set(fits FALSE)
        endif()
      endforeach()
      if(fits)
        set_source_files_properties(${src} PROPERTIES UNITY_GROUP ${batch})
        list(APPEND names ${clash_${stem}})
        math(EXPR taken "${taken} + 1")
      else()
        list(APPEND later ${src})
      endif()
    endforeach()
    set(waiting ${later})
    math(EXPR batch "${batch} + 1")
  endwhile()
  # Files without a group (RV_UNITY_SOLO) are compiled on their own.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # Types of anonymous namespaces in included files are fine here (see above).
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()
