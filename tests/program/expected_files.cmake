# Every file an installation holds, below its prefix: the program and what it
# brings beside itself. A new program adds its binary and its man page here.
set(expected_files
    bin/tarvelin
    bin/tarvelin-check
    bin/tarvelin-deck
    bin/tarvelin-results
    bin/tarvelin-run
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
    share/man/man1/tarvelin-check.1.gz
    share/man/man1/tarvelin-deck.1.gz
    share/man/man1/tarvelin-results.1.gz
    share/man/man1/tarvelin-run.1.gz
    share/man/man1/tarvelin.1.gz
    share/metainfo/org.tarvelin.tarvelin.metainfo.xml)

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
