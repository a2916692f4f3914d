# Copies each file of ORIGEM into DESTINO unless DESTINO already has one of that name.
file(GLOB arquivos "${ORIGEM}/*")
foreach(arquivo ${arquivos})
    get_filename_component(nome "${arquivo}" NAME)
    if(NOT EXISTS "${DESTINO}/${nome}")
        file(COPY "${arquivo}" DESTINATION "${DESTINO}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
    endif()
endforeach()
