#!/usr/bin/env python3
"""Writes errors.md, the list of the user error codes, from the message tables and the error definitions.

errors.py OUTPUT: reads BaseMessages.def, EngineMessages.def and ErrorDefinitions.cpp beside this script."""

import pathlib
import re
import sys

HERE = pathlib.Path(__file__).parent
BANNER = ("Derived from src/base by errors.py from the message tables and ErrorDefinitions.cpp; edit those, "
          "not this file.")
ROW = re.compile(r'^MESSAGE\((\d+), (\w+), "(.*)"\)$')
DEFINITION = re.compile(r"^\s*\{(\d+), (\d+)(?:, (\w+))?(?:, (\d+))?\},")
LEVELS = {"NonFatal": "non-fatal", "Fatal": "fatal", "Severe": "severe"}


def messages():
    rows = {}
    for table in ("BaseMessages.def", "EngineMessages.def"):
        for line in (HERE / table).read_text(encoding="ascii").splitlines():
            match = ROW.match(line)
            if match:
                rows[int(match[1])] = (match[2], match[3].replace('\\"', '"'))
    return rows


def definitions():
    source = (HERE / "ErrorDefinitions.cpp").read_text(encoding="ascii")
    for line in source.splitlines():
        match = DEFINITION.match(line)
        if match:
            code = int(match[1])
            yield code, int(match[2]), LEVELS[match[3] or "Fatal"], int(match[4] or code)


def cell(text):
    return text.replace("|", "\\|").replace("<", "&lt;").replace(">", "&gt;")


def main():
    rows = messages()
    lines = [f"<!-- {BANNER} -->", "", "# Error codes", "",
             "The codes that the engine raises, with the constant of `err::` that raises each, how grave it is and "
             "its text. `VErreur` returns the raised code, unless src/storage/VXError.h maps it to a user code of "
             "`usererr::`: every duplicates, integrity, lock and password error, the errors that the program did not "
             "test and a few others come back that way (70907 as 70010, 72307 as 70800). `%1$s` and the like stand "
             "for the arguments that the text is given. A code without a row of its own has no text in the engine: "
             "the column gives the message number that its "
             "definition carries. An error's detail number is its code unless the last column gives another.",
             "", "| Code | Constant | Level | Text | Detail |", "|---|---|---|---|---|"]
    for code, message, level, detail in definitions():
        name, text = (f"`{rows[code][0]}`", cell(rows[code][1])) if code in rows else ("", f"(message {message})")
        lines.append(f"| {code} | {name} | {level} | {text} | {'' if detail == code else detail} |")
    pathlib.Path(sys.argv[1]).write_text("\n".join(lines) + "\n", encoding="ascii")


if __name__ == "__main__":
    main()
