# SPDX-License-Identifier: GPL-3.0-or-later
# The checks of the Debian package (label package), registered in the folder that builds it
# (bash tools/setup.sh deb): what it installs, the menu entry and AppStream metadata, lintian,
# the same bytes from another clean build, and an install with apt. Included by
# packaging/CMakeLists.txt, whose variables it reads.
set(here ${CMAKE_CURRENT_LIST_DIR})
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE architecture
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(deb ${CMAKE_BINARY_DIR}/pelorin_${PROJECT_VERSION}_${architecture}.deb)
set(stage ${CMAKE_BINARY_DIR}/package-stage)

add_test(NAME Package.Built COMMAND sh -c "test -f '${deb}' ||
    { echo 'no ${deb}: build it with bash tools/setup.sh deb' >&2; exit 1; }")
set_tests_properties(Package.Built PROPERTIES FIXTURES_SETUP DebPackage)

add_test(NAME Package.Stage
         COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${stage} ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR})
set_tests_properties(Package.Stage PROPERTIES FIXTURES_SETUP PackageStage)
add_test(NAME Package.Unstage COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage})
set_tests_properties(Package.Unstage PROPERTIES FIXTURES_CLEANUP PackageStage)

set(installed ${stage}${CMAKE_INSTALL_PREFIX})
add_test(NAME Package.InstalledFiles
         COMMAND bash ${here}/installed_files.sh ${installed} ${PELORIN_APP_ID} ${PROJECT_VERSION}
                 ${PELORIN_ICON_SIZES})
add_test(NAME Package.DesktopEntry
         COMMAND desktop-file-validate ${installed}/share/applications/${PELORIN_APP_ID}.desktop)
add_test(NAME Package.AppStream
         COMMAND appstreamcli validate --no-net
                 ${installed}/share/metainfo/${PELORIN_APP_ID}.metainfo.xml)
set_tests_properties(Package.InstalledFiles Package.DesktopEntry Package.AppStream
                     PROPERTIES FIXTURES_REQUIRED PackageStage)

add_test(NAME Package.Lintian COMMAND lintian --fail-on error ${deb})
add_test(NAME Package.Reproducible
         COMMAND bash ${here}/reproducible.sh ${PROJECT_SOURCE_DIR} ${deb})
set_tests_properties(Package.Reproducible PROPERTIES TIMEOUT 1800)
# It installs the package on this machine, as a family would.
add_test(NAME Package.AptInstall
         COMMAND bash ${here}/apt_install.sh ${deb} ${PELORIN_APP_ID} ${PROJECT_VERSION})
set_tests_properties(Package.Lintian Package.Reproducible Package.AptInstall
                     PROPERTIES FIXTURES_REQUIRED DebPackage)

set_tests_properties(Package.Built Package.Stage Package.Unstage Package.InstalledFiles
                     Package.DesktopEntry Package.AppStream Package.Lintian Package.Reproducible
                     Package.AptInstall PROPERTIES LABELS package)
