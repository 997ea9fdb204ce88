#!/bin/sh
# Fails when the protocol client library holds a writable variable at file
# scope: every client's state belongs in its own record, so that clients
# can live side by side.  Constant tables (.rodata, .data.rel.ro) are fine;
# names the compiler's sanitizers add begin with two underscores.
# Usage: no_writable_state.sh OBJDUMP LIBRARY
found=$("$1" -t "$2" | grep -E ' O \.(t?data|t?bss)([[:space:]]|$)' | grep -v ' __')
if [ -n "$found" ]; then
    echo "writable variables at file scope in $2:"
    echo "$found"
    exit 1
fi
echo "no writable variables at file scope in $2"
