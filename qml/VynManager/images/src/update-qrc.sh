#!/bin/sh
# Rewrites VynManager.qrc from the scene's files: the module's qmldir, every
# component, script library and PNG image, plus the window icon at the
# resource root.
set -eu
cd "$(dirname "$0")/../.."
{
    echo '<RCC>'
    echo '    <qresource prefix="/qml/VynManager">'
    for f in qmldir *.qml *.js images/*.png; do
        echo "        <file>$f</file>"
    done
    echo '    </qresource>'
    echo '    <qresource prefix="/">'
    echo '        <file alias="app.ico">images/app.ico</file>'
    echo '    </qresource>'
    echo '</RCC>'
} > VynManager.qrc
