# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack. The menu entry and the launcher name their installed paths, so a .deb, which
# installs under /usr, must come from a build configured for /usr.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR
            "This build installs under ${CPACK_PACKAGING_INSTALL_PREFIX}; a .deb installs under "
            "/usr. Configure with -DCMAKE_INSTALL_PREFIX=/usr, or run: bash tools/setup.sh deb")
endif()
