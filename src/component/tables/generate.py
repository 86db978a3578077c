#!/usr/bin/env python3
"""Derives the component's description tables, wrappers, export list and command reference from the tables beside it.

Usage: generate.py FOLDER
"""

import json
import re
import sys
import unicodedata
from dataclasses import dataclass, field
from pathlib import Path

HERE = Path(__file__).resolve().parent
LIBRARY = 7
MODIFIERS = {"&": 0x4000, "^": 0x200, "!": 0x8000}
VARIADIC = 0x80
ACCESS = {"-": 0x00, "r": 0x05, "w": 0x0A, "rw": 0x0F, "R": 0x04, "RW": 0x0C}
BANNER = "Derived from src/component/tables by generate.py; edit the tables, not this file."


def lines(name):
    """The lines of a table, without comments and blank lines."""
    text = (HERE / name).read_text(encoding="utf-8")
    return [line for line in text.splitlines() if line.strip() and not line.startswith("#")]


def rows(name, columns):
    """The rows of a table, whose last column may hold spaces."""
    return [line.split(None, columns - 1) for line in lines(name)]


def groups(name):
    """The unindented lines of a table, each with the indented lines that follow it."""
    result = []
    for line in lines(name):
        if line[0] == " ":
            result[-1][1].append(line.strip())
        else:
            result.append((line.split(), []))
    return result


def english(french_name, english_name):
    return french_name if english_name == "=" else english_name


def ascii_name(name):
    return unicodedata.normalize("NFD", name).encode("ascii", "ignore").decode()


def literal(text):
    """A C++ literal in the engine's 8-bit form."""
    plain = [chr(b) if 32 <= b < 127 and chr(b) not in '"\\' else f"\\{b:03o}" for b in text.encode("cp1252")]
    return '"' + "".join(plain) + '"'


def names(french_name, english_name):
    return f"{literal(french_name)}, {literal(english(french_name, english_name))}"


def array(declaration, elements):
    return f"{declaration}[] = {{\n" + "".join(f"    {element},\n" for element in elements) + "};\n"


def source(includes, blocks):
    return f"// {BANNER}\n" + "".join(f'#include "{name}"\n' for name in includes) + "\n" + "\n".join(blocks)


TYPES = {name: (int(word, 16), cpp) for name, word, cpp in rows("types.txt", 3)}


class Type:
    """A type as the tables write it: a name of types.txt, then modifiers."""

    def __init__(self, text):
        self.name = text.rstrip("".join(MODIFIERS))
        self.word, self.cpp = TYPES[self.name]
        self.word += sum(MODIFIERS[sign] for sign in text[len(self.name):])
        self.by_reference = "&" in text


@dataclass
class Overload:
    result: Type
    arguments: list
    variadic: bool
    constants: list
    export: str  # Empty when the overload is not served.

    def words(self):
        return (self.result.word, *(argument.word for argument in self.arguments))


@dataclass
class Command:
    french: str
    english: str
    flags: str
    method: str
    takes_strings: bool
    overloads: list = field(default_factory=list)


def read_commands():
    commands = []
    for (french, other, flags, *options), overloads in groups("commands.txt"):
        options = dict(option.partition("=")[::2] for option in options)
        if not set(options) <= {"method", "strings"}:
            sys.exit(f"commands.txt: unknown option on {french}")
        command = Command(french, english(french, other), flags, options.get("method", ascii_name(french)),
                          "strings" in options)
        for number, line in enumerate(overloads):
            match = re.fullmatch(r"(\w+) \((.*)\)(?: \+ (.*)|( unserved))?", line)
            if not match:
                sys.exit(f"commands.txt: cannot read overload {number} of {french}")
            result, arguments, constants, unserved = match.groups()
            arguments = arguments.split(", ") if arguments else []
            command.overloads.append(Overload(
                Type(result), [Type(text) for text in arguments if text != "..."], "..." in arguments,
                constants.split(", ") if constants else [], "" if unserved else f"KLL_{ascii_name(french)}_{number}"))
        commands.append(command)
    return commands


def argument_code(command, argument, position):
    if argument.by_reference:
        return f"Itself<CKLDSTR>(p[{position}])"
    if argument.name == "any":
        return f"Itself<const CAny>(p[{position}])"
    if argument.name == "window":
        return f"Window(p[{position}])"
    if command.takes_strings and argument.cpp == "const char*":
        return f"String(p[{position}])"
    return f"Value<{argument.cpp}>(p[{position}])"


def constant_code(command, constant):
    if constant == '""':
        return 'Exactly<CKLDSTR>{CKLDSTR("")}' if command.takes_strings else 'Exactly<const char*>{""}'
    named = {"null": "Exactly<const char*>{nullptr}", "nowindow": "Exactly<HWND>{nullptr}"}
    return named.get(constant) or f"Exactly<int32_t>{{{int(constant)}}}"


def command_wrapper(command, overload):
    arguments = [argument_code(command, argument, i) for i, argument in enumerate(overload.arguments)]
    arguments += [constant_code(command, constant) for constant in overload.constants]
    call = f"Component(piComponent).{command.method}({', '.join(arguments)})"
    if command.method == "none":
        call = ""
    elif overload.result.cpp != "-":
        call = f"HandBack<{overload.result.cpp}>(pstCall, {call}, {overload.result.word & 0xFF:#x})"
    return f"VX_COMMAND_WRAPPER({overload.export}) {{\n    {call};\n    return 0;\n}}\n"


def command_table(commands):
    signatures, wrappers, arrays, table = {}, [], [], []
    for index, command in enumerate(commands):
        records = []
        for overload in command.overloads:
            signature = signatures.setdefault(overload.words(), f"gadwSignature{len(signatures)}")
            count = len(overload.arguments) + VARIADIC * overload.variadic
            records.append(f"{{{overload.export or 'nullptr'}, 0, {signature}, {count:#x}}}")
            if overload.export:
                wrappers.append(command_wrapper(command, overload))
        name = "gstV" + ascii_name(command.french)
        arrays.append(array(f"static const STOverload {name}", records))
        number = index | LIBRARY << 16 | len(records) << 24
        table.append(f"{{{names(command.french, command.english)}, {command.flags}, {number:#x}, {name}}}")
    shared = "".join(f"static const uint32_t {name}[] = {{{', '.join(map(hex, words))}}};\n"
                     for words, name in signatures.items())
    return source(["component/CommandWrappers.h", "component/DescriptionTables.h"], [
        "using namespace wrapper;\n", *wrappers, shared, *arrays, exported("STCommand", "gstTabFonction", table)])


def exported(row_type, name, elements):
    """A table that DescriptionTables.h declares."""
    return (array(f"static {row_type} const {name}Rows", elements) +
            f"constinit const std::span<{row_type} const> {name}{{{name}Rows}};\n")


def constant_row(french, other, flags, value):
    if value.startswith('"'):
        kind, value = "text", f".pszValue = {literal(json.loads(value))}"
    elif value in ("none", "minimum", "maximum"):
        kind, value = value.replace("none", "void"), ".nValue = 0"
    else:
        kind, value = "int", f".nValue = {int(value)}"
    return f"{{{names(french, other)}, {flags}, 0, {{{value}}}, {LIBRARY}, {Type(kind).word:#x}}}"


def description_tables():
    properties, accesses = [], []
    for french, other, kind, number, flags, access in rows("properties.txt", 6):
        identifier = LIBRARY << 16 | int(number)
        properties.append(f"{{{names(french, other)}, {flags}, {Type(kind).word:#x}, {identifier:#x}}}")
        accesses.append("{{" + ", ".join(hex(ACCESS[right]) for right in access.split()) + "}}")
    variables = [f"{{{names(french, other)}, {flags}, {int(number) | LIBRARY << 16 | Type(kind).word << 24:#x}}}"
                 for number, french, other, kind, flags in rows("variables.txt", 5)]
    constants = [constant_row(*row) for row in rows("constants.txt", 4)]
    return source(["component/DescriptionTables.h"], [
        exported("STProperty", "gstTabPropriete", properties),
        exported("STPropertyAccess", "gnTabPropAccess", accesses),
        exported("STVariable", "gstTabVariable", variables),
        exported("STConstant", "gstTabConstante", constants)])


def class_tables():
    """The source of the class wrappers and tables, and the names that it exports."""
    blocks, exports, classes, references = [], [], [], {}
    for position, ((kind, french_names, english_names, flags), properties) in enumerate(groups("classes.txt")):
        cls = Type(kind).cpp.rstrip("*")
        blocks.append(f"VX_CLASS_WRAPPERS({cls})\n")
        exports += [f"KLL_{cls}_{suffix}" for suffix in ("T", "C", "C_0")]
        table = []
        for french, other, value, name, place in map(str.split, properties):
            value = Type(value)
            getter, setter = f"KLL_{cls}_G_{name}", f"KLL_{cls}_S_{name}"
            if place == "accessors":
                read = f"pclObject->Get{name}(pclInfo, pclError)"
                write = f"pclObject->Set{name}(pclInfo, pclError, Load<{value.cpp}>(p[0]))"
            else:
                read, write = f"pclObject->{place}", f"Assign(pclObject->{place}, p[0])"
            hand = {"text": "HandText", "array": "HandArray"}.get(value.name, "HandProperty")
            blocks.append(f"VX_GETTER({getter}, {cls}) {{\n    {hand}(pclInfo, {read}, {value.word:#x});\n}}\n")
            exports.append(getter)
            if value.name == "array":
                setter = "nullptr"
            else:
                blocks.append(f"VX_SETTER({setter}, {cls}) {{\n    {write};\n}}\n")
                exports.append(setter)
            table.append(f"{{{names(french, other)}, 0, {value.word:#x}, {getter}, {setter}, 2}}")
        reference = literal(f"+:{LIBRARY:03}:{position}:VX:{french_names.split(',')[0]}")
        references[Type(kind).word >> 16] = reference
        blocks.append(array(f"static const STClassProperty gstTabProprieteClasse{cls}", table))
        blocks.append(array(f"static const STConstructor gstConstructeur{cls}",
                            [f"{{KLL_{cls}_C_0, 0, gadwNoArgument, 0x200}}"]))
        blocks.append(f"static const STClass gstClasse{cls} = {{{names(french_names, english_names)}, {reference}, "
                      f"{flags}, 2, KLL_{cls}_C, KLL_{cls}_T, 0, gstConstructeur{cls}, 1, {{}}, {len(table)}, "
                      f"gstTabProprieteClasse{cls}, {{}}}};\n")
        classes.append(f"&gstClasse{cls}")
    return source(["component/ClassWrappers.h", "component/DescriptionTables.h"], [
        "using namespace wrapper;\n", "static const uint32_t gadwNoArgument[] = {0};\n", *blocks,
        exported("const STClass*", "gpstTabClasse", classes),
        exported("const char*", "gstTabTypeRef", [references[rank] for rank in sorted(references)])]), exports


def export_list(wrappers):
    entries = lines("exports.txt")
    plain = [name for name in entries if not name.startswith("C++ ")] + wrappers
    # A pattern of a version script cannot hold a space.
    mangled = [name.removeprefix("C++ ").replace(" ", "?") for name in entries if name.startswith("C++ ")]
    return (f"/* {BANNER} */\n{{\n  global:\n" + "".join(f"    {name};\n" for name in plain) +
            '    extern "C++" {\n' + "".join(f"      {name};\n" for name in mangled) + "    };\n  local: *;\n};\n")


def signature_text(number, overload):
    arguments = [argument.name + "&" * argument.by_reference for argument in overload.arguments]
    text = f"`({', '.join(arguments + ['...'] * overload.variadic)})`"
    result = "" if overload.result.name == "void" else f" → {overload.result.name}"
    return f"{number}: {text}{result}" + ("" if overload.export else " *(not served)*")


def reference_page(commands):
    page = f"""<!-- {BANNER} -->

# Commands

Every command of the engine, under its English and its French name; both name the same command. Each overload is
listed with its number, its arguments and its result. `...` stands for further arguments, and `&` for a variable that
the command writes. A `file`, `item`, `query`, `link`, `connection` or procedure is given by its name. The overloads
that are marked *not served* are declared so that programs compile, and have no code behind them.

| English | French | Overloads |
|---|---|---|
"""
    for command in sorted(commands, key=lambda command: command.english.lower()):
        overloads = "<br>".join(signature_text(*numbered) for numbered in enumerate(command.overloads))
        page += f"| `{command.english}` | `{command.french}` | {overloads} |\n"
    return page


def main(folder):
    commands = read_commands()
    classes, exports = class_tables()
    exports += [overload.export for command in commands for overload in command.overloads if overload.export]
    outputs = {"CommandTable.cpp": command_table(commands), "DescriptionTables.cpp": description_tables(),
               "ClassTables.cpp": classes, "rz140vx.map": export_list(exports), "commands.md": reference_page(commands)}
    for name, text in outputs.items():
        (folder / name).write_text(text, encoding="utf-8")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(Path(sys.argv[1]))
