# Every file an installation holds, below its prefix: the programs and what
# they bring beside themselves. A new command is one more name in `commands`:
# its binary, man page and bash completion are expected with it.
set(commands tarvelin tarvelin-check tarvelin-deck tarvelin-results tarvelin-run)
set(expected_files
    share/applications/org.tarvelin.tarvelin.desktop
    share/doc/tarvelin/copyright
    share/icons/hicolor/16x16/apps/tarvelin.png
    share/icons/hicolor/22x22/apps/tarvelin.png
    share/icons/hicolor/24x24/apps/tarvelin.png
    share/icons/hicolor/32x32/apps/tarvelin.png
    share/icons/hicolor/48x48/apps/tarvelin.png
    share/icons/hicolor/64x64/apps/tarvelin.png
    share/icons/hicolor/128x128/apps/tarvelin.png
    share/icons/hicolor/256x256/apps/tarvelin.png
    share/icons/hicolor/scalable/apps/tarvelin.svg
    share/metainfo/org.tarvelin.tarvelin.metainfo.xml
    share/mime/packages/tarvelin.xml)
foreach(command IN LISTS commands)
    list(APPEND expected_files bin/${command} share/man/man1/${command}.1.gz
                               share/bash-completion/completions/${command})
endforeach()

# Fails with what is missing and what is extra when `files` differs.
function(expect_files what files)
    set(missing ${expected_files})
    list(REMOVE_ITEM missing ${files})
    set(extra ${files})
    list(REMOVE_ITEM extra ${expected_files})
    if(missing OR extra)
        list(JOIN missing "\n  " missing)
        list(JOIN extra "\n  " extra)
        message(FATAL_ERROR "${what}\nmissing:\n  ${missing}\nextra:\n  ${extra}")
    endif()
endfunction()
