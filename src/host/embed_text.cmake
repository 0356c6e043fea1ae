# Writes a C++ source defining `tessaline::host::${SYMBOL}` as the text of ${INPUT}.
file(READ ${INPUT} text)
set(delimiter "tsl_embed")
file(WRITE ${OUTPUT}.tmp "// Generated from ${INPUT}. Do not edit.\nnamespace tessaline::host {\nextern const char* const ${SYMBOL};\nconst char* const ${SYMBOL} = R\"${delimiter}(${text})${delimiter}\";\n}\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
