# Removes the packages and SHA256SUMS of an earlier release from RELEASE_DIR,
# so that the folder holds one release only: cmake -DRELEASE_DIR=... -P ...
file(GLOB old "${RELEASE_DIR}/*.deb" "${RELEASE_DIR}/*.tar.gz"
     "${RELEASE_DIR}/*.zip" "${RELEASE_DIR}/SHA256SUMS")
if(old)
  file(REMOVE ${old})
endif()
