"""The program's own source files and the tree they are read from, shared by
the source checks (check-layers.py, check-ids.py)."""
import os

REPOSITORY = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Only the program's own folders: tests, tools, benchmarks and fuzz targets
# sit on top of it and may spell a number out to check it.
SOURCE_TOPS = ('src', 'pal', 'pel', 'graphics', 'zivudid')
SOURCE_EXT = ('.cpp', '.c', '.h', '.hpp', '.inc')


def add_root_argument(parser):
    parser.add_argument('--root', help='the source tree to check (default: this repository)')


def chosen_root(args):
    return os.path.abspath(args.root) if args.root else REPOSITORY


def source_files(root):
    """Paths relative to root, in a fixed order; generator folders (tools) are not the program."""
    for top in SOURCE_TOPS:
        for base, dirs, names in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if d != 'tools')
            for n in sorted(names):
                if n.endswith(SOURCE_EXT):
                    yield os.path.relpath(os.path.join(base, n), root)
