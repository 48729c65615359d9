# Run by CPack after each generator: copies the packages it made into the
# release folder and rewrites SHA256SUMS there to cover every package in it,
# in the format `sha256sum -c SHA256SUMS` checks.
set(release_dir "${CPACK_D88CUT_RELEASE_DIR}")
file(MAKE_DIRECTORY "${release_dir}")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(COPY "${package}" DESTINATION "${release_dir}")
endforeach()

file(GLOB packages RELATIVE "${release_dir}"
  "${release_dir}/*.deb" "${release_dir}/*.tar.gz" "${release_dir}/*.zip")
list(SORT packages)
set(sums "")
foreach(package IN LISTS packages)
  file(SHA256 "${release_dir}/${package}" sum)
  string(APPEND sums "${sum}  ${package}\n")
endforeach()
file(WRITE "${release_dir}/SHA256SUMS" "${sums}")
message(STATUS "Release in ${release_dir}: ${packages}")
