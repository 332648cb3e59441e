# The code of each line of a C++ source as the house checks read it, loaded
# before a check's own program (awk -f tools/codetext.awk -f ...): in `code`
# the line with its comments left out (a comment may run over lines) and
# each string literal made "" and each character literal 0, so that nothing
# written in a comment or a string is taken for code; in `strings` what the
# line's string literals hold, for a check that reads them (SQL).
FNR == 1 { block = 0 }
{
  code = ""; strings = ""; line = $0; n = length(line); i = 1; from = 1
  while (i <= n) {
    c = substr(line, i, 1)
    if (block) {
      e = index(substr(line, i), "*/")
      if (e == 0) { i = n + 1; from = i; break }
      i += e + 1; block = 0; from = i; continue
    }
    if (c == "/") {
      d = substr(line, i + 1, 1)
      if (d == "/") break
      if (d == "*") { code = code substr(line, from, i - from) " "; block = 1; i += 2; continue }
    }
    if (c == "\"" || c == "'") {
      code = code substr(line, from, i - from)
      j = i + 1
      while (j <= n) { cj = substr(line, j, 1); if (cj == "\\") j += 2; else if (cj == c) break; else j++ }
      if (c == "\"") { code = code "\"\""; strings = strings " " substr(line, i + 1, j - i - 1) } else code = code "0"
      i = j + 1; from = i; continue
    }
    i++
  }
  if (!block) code = code substr(line, from, i - from)
}
