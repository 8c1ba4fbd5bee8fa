"""check-copyright.py COPYRIGHT LICENSE

Reads a Debian copyright file as machine-readable (copyright-format 1.0) and
checks that it gives every file the licence LICENSE holds: its holders and
its terms, word for word. Prints what differs; fails on any.
"""
import sys

from debian import copyright

with open(sys.argv[1], encoding="utf-8") as file:
    parsed = copyright.Copyright(file, strict=True)
with open(sys.argv[2], encoding="utf-8") as file:
    title, notice, terms = file.read().split("\n\n", 2)

paragraph = parsed.find_files_paragraph("usr/bin/refval")
found = {
    "files": paragraph.files if paragraph else None,
    "copyright": paragraph.copyright if paragraph else None,
    "licence": paragraph.license.synopsis if paragraph else None,
    "terms": paragraph.license.text if paragraph else None,
}
# What LICENSE calls the MIT License is "Expat" in Debian's list of names.
expected = {
    "files": ("*",),
    "copyright": notice.removeprefix("Copyright "),
    "licence": {"MIT License": "Expat"}.get(title, title),
    "terms": terms.strip(),
}
wrong = [name for name in expected if found[name] != expected[name]]
for name in wrong:
    print(f"{name}: {found[name]!r}, expected {expected[name]!r}")
sys.exit(1 if wrong else 0)
