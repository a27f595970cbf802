# zel_public_headers(<target>)
# Gives the library of the calling folder its include directories. Its
# headers are the library's interface, except those ending in "_p.h": they
# belong to the folder alone. The folder itself is the library's private
# include directory; the libraries and programs that link it see a directory
# of the build tree instead, with a link to each public header, so that an
# include of a private header from another folder fails to compile. Headers
# added later are found at the next build.
function(zel_public_headers target)
    set(public ${CMAKE_CURRENT_BINARY_DIR}/public-headers)
    # Made afresh: a header removed or renamed leaves no link behind.
    file(REMOVE_RECURSE ${public})
    file(MAKE_DIRECTORY ${public})
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(header IN LISTS headers)
        if(NOT header MATCHES "_p\\.h$")
            file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${public}/${header} SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${target} PUBLIC ${public} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()
