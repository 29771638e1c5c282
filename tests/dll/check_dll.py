#!/usr/bin/env python3
"""Checks the built plug-in file for what a host depends on, without running it.

Usage: check_dll.py DLL OBJDUMP VERSION

DLL is the built ZUN_Kelpa_Rus.dll, OBJDUMP the i686 mingw-w64 objdump (for the exports' return
paths) and VERSION the project's version number, which the VERSIONINFO resource must carry.
Prints one line per failed check and exits 1 when any failed.
"""

import os
import re
import subprocess
import sys

import pefile

MODULE_NAME = "ZUN_Kelpa_Rus.dll"
# Ordinal, name and the argument bytes that the export removes from the stack.
EXPORTS = [(1, "GetDateTime", 4), (2, "GetItem", 8), (3, "GetPluginInfo", 4), (4, "TestBlock", 4)]
ENTRY_ARGUMENT_BYTES = 12  # instance handle, notice code, reserved pointer
IMPORTS = {
    "KERNEL32.dll": {
        "GetEnvironmentVariableA",
        "GetLocalTime",
        "GetTimeZoneInformation",
        "VirtualQuery",
    }
}
RUSSIAN = 1049
# A guard against the runtime creeping back (it made the file 490 KiB). 16 KiB was the goal; the
# record walk's inlined vector scans alone take 15.5 KiB of code at -O3 (see the README).
MAX_FILE_BYTES = 64 * 1024

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def check_exports(pe):
    check(hasattr(pe, "DIRECTORY_ENTRY_EXPORT"), "no export directory")
    if not hasattr(pe, "DIRECTORY_ENTRY_EXPORT"):
        return {}
    exports = pe.DIRECTORY_ENTRY_EXPORT
    name = pe.get_string_at_rva(exports.struct.Name).decode("latin-1")
    check(name == MODULE_NAME, f"export directory module name {name!r}")
    check(exports.struct.Base == 1, f"ordinal base {exports.struct.Base}")
    check(exports.struct.NumberOfFunctions == len(EXPORTS),
          f"{exports.struct.NumberOfFunctions} export address entries")
    check(exports.struct.NumberOfNames == len(EXPORTS),
          f"{exports.struct.NumberOfNames} export names")
    # pefile lists the name table in its stored order.
    found = [(symbol.ordinal, (symbol.name or b"").decode("latin-1")) for symbol in exports.symbols
             if symbol.name is not None]
    wanted = [(ordinal, name) for ordinal, name, _ in EXPORTS]
    check(found == wanted, f"named exports {found}, wanted {wanted}")
    names = [name.encode() for _, name in found]
    check(names == sorted(names), "export names not in ascending byte order")
    check(all(symbol.name is not None for symbol in exports.symbols), "an export by ordinal alone")
    check(all(symbol.forwarder is None for symbol in exports.symbols), "a forwarded export")
    return {name: symbol.address for symbol in exports.symbols if symbol.name
            for name in [symbol.name.decode("latin-1")]}


def disassemble(path, objdump):
    """Instructions of the code sections: address -> (mnemonic, operands, next address)."""
    listing = subprocess.run([objdump, "-d", "--no-show-raw-insn", "-M", "att", path],
                             check=True, capture_output=True, text=True).stdout
    rows = []
    for line in listing.splitlines():
        match = re.match(r"^\s*([0-9a-f]+):\s+(\S+)\s*(.*)$", line)
        if match:
            rows.append((int(match.group(1), 16), match.group(2), match.group(3).strip()))
    code = {}
    for (address, mnemonic, operands), following in zip(rows, rows[1:] + [(None, "", "")]):
        code[address] = (mnemonic, operands, following[0])
    return code


def return_paths(code, start):
    """The stack bytes each reachable `ret` removes, following jumps from start; None for a
    path that leaves by an indirect jump, which this reading cannot follow."""
    removed, seen, todo = set(), set(), [start]
    while todo:
        address = todo.pop()
        while address is not None and address not in seen and address in code:
            seen.add(address)
            mnemonic, operands, following = code[address]
            if mnemonic.startswith("ret"):
                bytes_removed = re.match(r"\$0x([0-9a-f]+)", operands)
                removed.add(int(bytes_removed.group(1), 16) if bytes_removed else 0)
                break
            if mnemonic.startswith("j"):
                target = re.match(r"(?:0x)?([0-9a-f]+)\b", operands)
                if target is None:
                    removed.add(None)
                    break
                todo.append(int(target.group(1), 16))
                if mnemonic.startswith("jmp"):
                    break
            address = following
        else:
            if address is not None and address not in seen and address not in code:
                removed.add(None)  # ran off the listed code
    return removed


def check_return_paths(pe, path, objdump, export_rvas):
    code = disassemble(path, objdump)
    base = pe.OPTIONAL_HEADER.ImageBase
    routines = [(name, export_rvas.get(name), argument_bytes)
                for _, name, argument_bytes in EXPORTS]
    routines.append(("the entry routine", pe.OPTIONAL_HEADER.AddressOfEntryPoint,
                     ENTRY_ARGUMENT_BYTES))
    for name, rva, argument_bytes in routines:
        if not check(rva, f"{name}: no address"):
            continue
        removed = return_paths(code, base + rva)
        check(removed == {argument_bytes},
              f"{name}: its returns remove {sorted(removed, key=str)} bytes, wanted {argument_bytes}")


def check_icon(pe):
    resources = {entry.id: entry for entry in getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None).entries} \
        if hasattr(pe, "DIRECTORY_ENTRY_RESOURCE") else {}
    groups = resources.get(pefile.RESOURCE_TYPE["RT_GROUP_ICON"])
    if not check(groups is not None, "no icon group"):
        return
    named = [entry for entry in groups.directory.entries if entry.name is not None]
    check([str(entry.name) for entry in groups.directory.entries] == ["MAINICON"],
          f"icon groups {[str(entry.name or entry.id) for entry in groups.directory.entries]}")
    if not named:
        return
    languages = named[0].directory.entries
    check([language.id for language in languages] == [RUSSIAN],
          f"MAINICON languages {[language.id for language in languages]}")
    data = languages[0].data.struct
    group = pe.get_data(data.OffsetToData, data.Size)
    count = int.from_bytes(group[4:6], "little")
    if not check(count == 1 and len(group) == 6 + 14, f"MAINICON holds {count} images"):
        return
    width, height, colours = group[6], group[7], group[8]
    bit_count = int.from_bytes(group[12:14], "little")
    image_id = int.from_bytes(group[18:20], "little")
    check((width, height, bit_count) == (32, 32, 4) and colours in (0, 16),
          f"MAINICON's image {width}x{height}, {bit_count} bpp, {colours} colours")
    icons = resources.get(pefile.RESOURCE_TYPE["RT_ICON"])
    image = [language for entry in (icons.directory.entries if icons else [])
             if entry.id == image_id for language in entry.directory.entries]
    if check(len(image) == 1 and image[0].id == RUSSIAN, f"icon image {image_id} in 1049"):
        header = pe.get_data(image[0].data.struct.OffsetToData, 16)
        check(int.from_bytes(header[4:8], "little") == 32 and
              int.from_bytes(header[8:12], "little") == 64 and
              int.from_bytes(header[14:16], "little") == 4,
              "the icon image's bitmap is not 32x32 at 4 bpp")


def check_imports(pe):
    found = {}
    for module in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []):
        names = {(symbol.name or b"#%d" % symbol.ordinal).decode("latin-1")
                 for symbol in module.imports}
        found[module.dll.decode("latin-1")] = names
    check(found == IMPORTS, f"imports {found}, wanted {IMPORTS}")
    check(not hasattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT"), "delay-load imports")


def check_minimal(pe):
    """No C runtime, thread-library or debug leftovers, and nothing that changes between builds."""
    directories = pe.OPTIONAL_HEADER.DATA_DIRECTORY
    for index, what in [(pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_TLS"], "a TLS directory"),
                        (pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_DEBUG"], "a debug directory"),
                        (pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_EXCEPTION"],
                         "an exception directory")]:
        check(directories[index].Size == 0, what)
    names = [section.Name.rstrip(b"\0").decode("latin-1") for section in pe.sections]
    check(not [name for name in names if name.startswith((".debug", "/", ".tls", ".CRT"))],
          f"sections {names}")
    check(pe.FILE_HEADER.PointerToSymbolTable == 0 and pe.FILE_HEADER.NumberOfSymbols == 0,
          "a symbol table")
    check(pe.FILE_HEADER.TimeDateStamp == 0, "a link time in the file header")
    if hasattr(pe, "DIRECTORY_ENTRY_EXPORT"):
        check(pe.DIRECTORY_ENTRY_EXPORT.struct.TimeDateStamp == 0, "a time in the export directory")
    if hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        check(pe.DIRECTORY_ENTRY_RESOURCE.struct.TimeDateStamp == 0,
              "a time in the resource directory")
    size = len(pe.__data__)
    check(size <= MAX_FILE_BYTES, f"the file is {size} bytes, more than {MAX_FILE_BYTES}")


def check_version_info(pe, version):
    strings = {}
    for info in getattr(pe, "FileInfo", None) or []:
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                strings.update({key.decode(): value.decode() for key, value in
                                table.entries.items()})
    check(strings.get("FileVersion") == version,
          f"VERSIONINFO FileVersion {strings.get('FileVersion')!r}, wanted {version!r}")
    check(strings.get("OriginalFilename") == MODULE_NAME,
          f"VERSIONINFO OriginalFilename {strings.get('OriginalFilename')!r}")
    check(bool(strings.get("FileDescription")), "VERSIONINFO without a FileDescription")
    fixed = getattr(pe, "VS_FIXEDFILEINFO", None)
    if check(fixed, "no fixed VERSIONINFO record"):
        parts = [int(part) for part in version.split(".")] + [0, 0, 0]
        wanted = ((parts[0] << 16 | parts[1]), (parts[2] << 16 | parts[3]))
        found = (fixed[0].FileVersionMS, fixed[0].FileVersionLS)
        check(found == wanted, f"VERSIONINFO file version {found}, wanted {wanted}")


def main():
    path, objdump, version = sys.argv[1:4]
    check(os.path.basename(path) == MODULE_NAME, f"file name {os.path.basename(path)}")
    pe = pefile.PE(path)
    check(pe.FILE_HEADER.Machine == pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"],
          "not an x86 image")
    check(pe.is_dll(), "not a DLL")
    export_rvas = check_exports(pe)
    check_return_paths(pe, path, objdump, export_rvas)
    check_icon(pe)
    check_imports(pe)
    check_minimal(pe)
    check_version_info(pe, version)
    if failures:
        for failure in failures:
            print(f"FAIL {failure}")
        return 1
    print(f"{path}: all checks passed ({os.path.getsize(path)} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
