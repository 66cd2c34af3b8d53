#!/bin/sh
# Fails when an object compiled for one kernel set exports a symbol outside that set's own
# namespace. The linker keeps one copy of each weak (inline, template) definition: a copy
# from an AVX2 object, chosen for a name that baseline code also uses, would run AVX2
# instructions on CPUs without them, and a copy from a file with another floating-point
# mode would change that code's results. Every external symbol of such an object must
# therefore name its own set (the namespace appears in the symbol's scope, after the
# plug-in's namespace).
#
# Usage: check-kernel-symbols.sh NM PROJECT:NAMESPACE OBJECT [PROJECT:NAMESPACE OBJECT ...]
#   NM                  the nm of the toolchain that built the objects
#   PROJECT:NAMESPACE   e.g. tovel:avx2 for tovel::avx2, tovel::kernels::avx2, ...
set -eu

nm_tool="$1"
shift
demangle() {
    if command -v c++filt >/dev/null 2>&1; then c++filt; else cat; fi
}

status=0
while [ $# -ge 2 ]; do
    scope="$1"
    object="$2"
    shift 2
    project="${scope%%:*}"
    namespace="${scope#*:}"
    if [ ! -f "$object" ]; then
        echo "missing object: $object"
        status=1
        continue
    fi

    # Defined external symbols (ELF weak and unique ones included; on COFF a COMDAT copy
    # shows as an ordinary definition), by their mangled names. Every kernel object defines
    # its entry points at least: an empty list means nm could not read it.
    if ! symbols=$("$nm_tool" --defined-only --extern-only -P "$object") || [ -z "$symbols" ]; then
        echo "$object: $nm_tool lists no symbols"
        status=1
        continue
    fi
    outside=$(printf '%s\n' "$symbols" | awk -v project="$project" -v namespace="$namespace" '
        # The toolchain adds these to any object: a pointer to the C++ personality
        # routine, the shared terminate handler of noexcept functions (calls only), and
        # AddressSanitizer'"'"'s registration flag. None is code of the kernels.
        $1 == "DW.ref.__gxx_personality_v0" || $1 == "__clang_call_terminate" || $1 == "___asan_globals_registered" { next }
        {
            name = $1
            # Itanium mangling: _Z, then special names (guard variables, thread-local
            # wrappers, vtables and type information), a local entity'"'"'s enclosing
            # function (Z), and a nested name (N with qualifiers) whose leading source
            # names are the scope.
            if (substr(name, 1, 2) != "_Z") { print name; next }
            rest = substr(name, 3)
            sub(/^(GV|GR|TH|TW|TV|TT|TI|TS)/, "", rest)
            sub(/^Z+/, "", rest)
            sub(/^N[rVKRO]*/, "", rest)
            first = ""
            found = 0
            while (match(rest, /^[0-9]+/)) {
                length_ = substr(rest, 1, RLENGTH) + 0
                component = substr(rest, RLENGTH + 1, length_)
                rest = substr(rest, RLENGTH + 1 + length_)
                if (first == "") first = component
                else if (component == namespace) found = 1
            }
            if (first != project || !found) print name
        }')

    if [ -n "$outside" ]; then
        count=$(printf '%s\n' "$outside" | wc -l)
        echo "$object ($project::...::$namespace): $count symbols outside its namespace"
        printf '%s\n' "$outside" | demangle | sed 's/^/    /'
        status=1
    else
        echo "$object ($project::...::$namespace): ok"
    fi
done

if [ $# -ne 0 ]; then
    echo "usage: check-kernel-symbols.sh NM PROJECT:NAMESPACE OBJECT [PROJECT:NAMESPACE OBJECT ...]" >&2
    exit 2
fi
exit "$status"
