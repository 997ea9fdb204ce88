# The Russian catalogue: translations/lang_ru.ts compiled with lrelease and
# put into a target's resources as ":/lang_ru" (the start-up code loads it
# for language 96).  The resource is compiled by rcc under the name
# "lang_ru": a library that carries it must call Q_INIT_RESOURCE(lang_ru),
# since a linker keeps no object file of a static library that nothing
# references.
#
# vyn_add_lang_ru(<target>)
set(VYN_LANG_RU_TS ${CMAKE_CURRENT_LIST_DIR}/lang_ru.ts CACHE INTERNAL "")

function(vyn_add_lang_ru target)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_lang)
  file(MAKE_DIRECTORY ${out})
  set(qm ${out}/lang_ru.qm)
  add_custom_command(OUTPUT ${qm}
    COMMAND Qt5::lrelease -silent ${VYN_LANG_RU_TS} -qm ${qm}
    DEPENDS ${VYN_LANG_RU_TS}
    COMMENT "Compiling the Russian catalogue"
    VERBATIM)
  set(qrc ${out}/lang_ru.qrc)
  file(WRITE ${qrc}
    "<RCC>\n  <qresource prefix=\"/\">\n    <file alias=\"lang_ru\">lang_ru.qm</file>\n  </qresource>\n</RCC>\n")
  set(cpp ${out}/qrc_lang_ru.cpp)
  add_custom_command(OUTPUT ${cpp}
    COMMAND Qt5::rcc --name lang_ru --output ${cpp} ${qrc}
    DEPENDS ${qm} ${qrc}
    WORKING_DIRECTORY ${out}
    COMMENT "Compiling the Russian catalogue's resource"
    VERBATIM)
  set_source_files_properties(${cpp} PROPERTIES SKIP_AUTOGEN ON)
  target_sources(${target} PRIVATE ${cpp})
endfunction()
