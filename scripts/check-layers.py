#!/usr/bin/env python3
"""Checks that the libraries form layers.

Reads every hal_library() of the build (CMakeLists.txt and the areas'
area.cmake files) with the libraries it links, gives each source and header
to the library whose folder holds it (the deepest such folder), and fails
when
  - the link graph has a cycle,
  - a library links one of a higher layer (cmake/layers.txt), or
  - a library's file includes a header of a library it does not link,
    directly or through the libraries it links (in quotes or angle
    brackets: the source root is on every library's include path), or
  - a file outside the platform layer (pal, pel) includes a host header
    (POSIX, Linux) that scripts/host-includes-allowed.txt does not list;
    the listed ones are shown on every run.
Links are read from hal_library()'s DEPS and target_link_libraries(), with
the variables they name (set() and list(APPEND) in the files read, and
cmake/*.cmake) put in, so that a link cannot hide behind a variable.

  scripts/check-layers.py            the check (exit 1 on any finding)
  scripts/check-layers.py --graph    every library with its layer and links
  scripts/check-layers.py --pairs    include counts between libraries
  scripts/check-layers.py --build DIR  also reads the configured build's own
                                     link graph (cmake --graphviz) and fails
                                     on a cycle among the program's libraries
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
from collections import defaultdict

from program_sources import REPOSITORY, add_root_argument, chosen_root, source_files

ROOT = REPOSITORY


def strip_comments(text):
    return '\n'.join(line.split('#', 1)[0] for line in text.splitlines())


def cmake_calls(text, command):
    """The argument words of each call of a CMake command."""
    for m in re.finditer(r'\b' + command + r'\s*\(([^)]*)\)', text):
        yield m.group(1).split()


def read_variables(texts):
    """Each variable's words from set() and list(APPEND), in reading order."""
    values = {}
    for text in texts:
        for m in re.finditer(r'\b(set|list)\s*\(([^)]*)\)', text):
            words = m.group(2).split()
            if m.group(1) == 'list':
                if len(words) >= 2 and words[0] == 'APPEND':
                    values.setdefault(words[1], []).extend(words[2:])
                continue
            if not words:
                continue
            rest = words[1:]
            for stop in ('CACHE', 'PARENT_SCOPE'):
                if stop in rest:
                    rest = rest[:rest.index(stop)]
            values[words[0]] = rest
    return values


def expand(words, values, depth=0):
    """Words with each ${NAME} word replaced by that variable's words."""
    out = []
    for w in words:
        m = re.fullmatch(r'\$\{(\w+)\}', w)
        if m and m.group(1) in values and depth < 8:
            out += expand(values[m.group(1)], values, depth + 1)
        else:
            out.append(w)
    return out


def read_libraries():
    files = [os.path.join(ROOT, 'CMakeLists.txt')]
    for top, dirs, names in os.walk(ROOT):
        rel = os.path.relpath(top, ROOT)
        if rel.split(os.sep)[0] in ('build', 'tests', 'fuzz', 'bench', '.git') or rel.startswith('build'):
            dirs[:] = []
            continue
        if 'area.cmake' in names:
            files.append(os.path.join(top, 'area.cmake'))
    texts = {}
    helpers = os.path.join(ROOT, 'cmake')
    for path in sorted(os.listdir(helpers)) if os.path.isdir(helpers) else []:
        if path.endswith('.cmake'):
            with open(os.path.join(helpers, path), encoding='utf-8') as f:
                texts[os.path.join(helpers, path)] = strip_comments(f.read())
    for path in files:
        with open(path, encoding='utf-8') as f:
            texts[path] = strip_comments(f.read())
    values = read_variables(texts.values())
    # The shell's ${hal_areas} is put in below: every library defined before it.
    values.pop('hal_areas', None)
    libs = {}
    extra_links = []
    for path in files:
        text = texts[path]
        for words in cmake_calls(text, 'hal_library'):
            words = expand(words, values)
            name, rest = words[0], words[1:]
            entry = {'dirs': [], 'deps': [], 'file': os.path.relpath(path, ROOT)}
            key = None
            for w in rest:
                if w in ('DIRS', 'DEPS', 'EXCLUDE'):
                    key = w
                elif key == 'DIRS':
                    entry['dirs'].append(w.rstrip('/'))
                elif key == 'DEPS':
                    entry['deps'].append(w)
            libs[name] = entry
        for words in cmake_calls(text, 'target_link_libraries'):
            words = expand(words, values)
            if words and words[0].startswith('hal_'):
                extra_links.append((words[0], [w for w in words[1:] if w not in ('PUBLIC', 'PRIVATE', 'INTERFACE')],
                                    os.path.relpath(path, ROOT)))
    for name, deps, path in extra_links:
        if name in libs:
            libs[name]['deps'] += deps
            libs[name].setdefault('extra', []).append(path)
    # The shell's ${hal_areas}: every library defined before it.
    for name, entry in libs.items():
        if '${hal_areas}' in entry['deps']:
            entry['deps'] = [n for n in libs if n != name]
    for entry in libs.values():
        entry['deps'] = [d for d in dict.fromkeys(entry['deps']) if d in libs]
    return libs


def read_layers():
    """cmake/layers.txt: one layer a line, lowest first, 'name: lib lib ...'."""
    layers = {}
    names = []
    path = os.path.join(ROOT, 'cmake', 'layers.txt')
    if not os.path.exists(path):
        return layers, names
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            head, _, rest = line.partition(':')
            names.append(head.strip())
            for lib in rest.split():
                layers[lib] = len(names) - 1
    return layers, names


def owner_map(libs):
    dirs = []
    for name, entry in libs.items():
        for d in entry['dirs']:
            dirs.append((d, name))
    dirs.sort(key=lambda x: -len(x[0]))

    def owner(rel):
        for d, name in dirs:
            if rel == d or rel.startswith(d + '/'):
                return name
        return None
    return owner


INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)', re.M)


def resolve(includer, target, angled=False):
    """The included file relative to the root; an angled include is looked
    for on the include path only (the root), a quoted one beside its file
    first. None for a header outside the tree (the system's)."""
    if angled:
        return os.path.normpath(target) if os.path.isfile(os.path.join(ROOT, target)) else None
    here = os.path.normpath(os.path.join(os.path.dirname(includer), target))
    if os.path.exists(os.path.join(ROOT, here)):
        return here
    if os.path.exists(os.path.join(ROOT, target)):
        return os.path.normpath(target)
    return None


# The host's own headers (POSIX, Linux, sockets, terminals): only the
# platform layer includes them, behind interfaces a fake host can replace.
# The C and C++ standard headers are not the host's.
HOST_HEADER = re.compile(r'(?:sys|linux|scsi|net|netinet|arpa|asm)/[\w/.]+|(?:unistd|fcntl|termios|pthread|dirent|poll|dlfcn'
                         r'|netdb|semaphore|pwd|grp|spawn|sched|ifaddrs|syslog|utime|libgen|fnmatch|glob|mntent'
                         r'|wordexp|elf|link|sysexits|libudev|ftw)\.h')
PLATFORM_TOPS = ('pal/', 'pel/')
# The files outside the platform layer that included host headers before
# the check refused them: path and header, one line each. A host header
# not listed fails; the listed ones are shown on every run until they go.
ALLOWED_HOST = 'scripts/host-includes-allowed.txt'


def read_allowed_host():
    path = os.path.join(ROOT, ALLOWED_HOST)
    allowed = set()
    if os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            for line in f:
                words = line.split('#', 1)[0].split()
                if len(words) == 2:
                    allowed.add((words[0], words[1]))
    return allowed


def closure(libs):
    reach = {}
    for name in libs:
        seen, todo = set(), list(libs[name]['deps'])
        while todo:
            d = todo.pop()
            if d not in seen:
                seen.add(d)
                todo += libs[d]['deps']
        reach[name] = seen
    return reach


def cycles(libs):
    """Strongly connected components of more than one library (Tarjan)."""
    index, low, on, stack, out = {}, {}, set(), [], []
    counter = [0]

    def strong(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in libs[v]['deps']:
            if w not in index:
                strong(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1 or v in libs[v]['deps']:
                out.append(sorted(comp))
    sys.setrecursionlimit(10000)
    for v in libs:
        if v not in index:
            strong(v)
    return out


def graphviz_libraries(build):
    """The hal_ libraries and their links as the configured build has them."""
    with tempfile.TemporaryDirectory() as tmp:
        dot = os.path.join(tmp, 'graph.dot')
        subprocess.run(['cmake', '--graphviz=' + dot, build], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(dot, encoding='utf-8') as f:
            text = f.read()
    names = dict(re.findall(r'"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"', text))
    libs = {n: {'deps': []} for n in names.values() if n.startswith('hal_')}
    for a, b in re.findall(r'"(node\d+)"\s*->\s*"(node\d+)"', text):
        la, lb = names.get(a), names.get(b)
        if la in libs and lb in libs and lb not in libs[la]['deps']:
            libs[la]['deps'].append(lb)
    return libs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--graph', action='store_true')
    ap.add_argument('--pairs', action='store_true')
    ap.add_argument('--build', help='a configured build folder whose link graph is checked too')
    add_root_argument(ap)
    args = ap.parse_args()
    global ROOT
    ROOT = chosen_root(args)

    libs = read_libraries()
    layers, layer_names = read_layers()
    owner = owner_map(libs)
    reach = closure(libs)
    findings = []

    for comp in cycles(libs):
        findings.append('link cycle: ' + ' '.join(comp))
    if args.build:
        for comp in cycles(graphviz_libraries(args.build)):
            findings.append('link cycle in the build\'s graph: ' + ' '.join(comp))

    if layer_names:
        for name in sorted(libs):
            if name not in layers:
                findings.append(f'{name} ({libs[name]["file"]}): in no layer of cmake/layers.txt')
                continue
            for d in libs[name]['deps']:
                if d in layers and layers[d] > layers[name]:
                    findings.append(f'{name} ({layer_names[layers[name]]}) links {d} of the higher layer '
                                    f'{layer_names[layers[d]]}')
        for lib in layers:
            if lib not in libs:
                findings.append(f'cmake/layers.txt names {lib}, which the build does not define')

    pairs = defaultdict(list)
    allowed_host = read_allowed_host()
    listed_host = defaultdict(list)
    for rel in sorted(source_files(ROOT)):
        with open(os.path.join(ROOT, rel), encoding='utf-8', errors='replace') as f:
            text = f.read()
        if not rel.startswith(PLATFORM_TOPS):
            for m in INCLUDE.finditer(text):
                if m.group(2) and HOST_HEADER.fullmatch(m.group(2)):
                    if (rel, m.group(2)) in allowed_host:
                        listed_host[rel].append(m.group(2))
                    else:
                        line = text.count('\n', 0, m.start()) + 1
                        findings.append(f'{rel}:{line}: includes the host header <{m.group(2)}> outside the '
                                        f'platform layer (pal, pel)')
        lib = owner(rel)
        if lib is None:
            continue
        for m in INCLUDE.finditer(text):
            target = resolve(rel, m.group(1) or m.group(2), angled=m.group(1) is None)
            if target is None:
                continue
            other = owner(target)
            if other is None or other == lib:
                continue
            pairs[(lib, other)].append(f'{rel} -> {target}')
            if other not in reach[lib]:
                line = text.count('\n', 0, m.start()) + 1
                findings.append(f'{rel}:{line}: {lib} includes {target} of {other}, which it does not link')

    if args.graph:
        for name in sorted(libs, key=lambda n: (layers.get(n, 99), n)):
            layer = layer_names[layers[name]] if name in layers else '?'
            print(f'{layer:12} {name:24} -> {" ".join(libs[name]["deps"])}')
        return 0
    if args.pairs:
        for (a, b), where in sorted(pairs.items(), key=lambda kv: -len(kv[1])):
            mark = '' if b in reach[a] else '  (not linked)'
            print(f'{len(where):5} {a} -> {b}{mark}')
        return 0

    if listed_host:
        print(f'host headers outside the platform layer, listed in {ALLOWED_HOST} until they move into it: '
              f'{sum(len(v) for v in listed_host.values())} in {len(listed_host)} files')
        for rel, headers in sorted(listed_host.items()):
            print(f'  {rel}: {" ".join(headers)}')
    for f in findings:
        print(f)
    if findings:
        print(f'{len(findings)} layer finding(s)', file=sys.stderr)
        return 1
    print(f'layers: {len(libs)} libraries, no cycle, no include outside what each links')
    return 0


if __name__ == '__main__':
    sys.exit(main())
