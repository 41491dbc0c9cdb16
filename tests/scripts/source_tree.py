"""Runs a source check on a small tree written into a temporary folder."""
import os
import subprocess
import sys
import tempfile


def check_tree(script, files):
    """The check's exit code and output on a tree of {relative path: text}."""
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w', encoding='utf-8') as f:
                f.write(text)
        done = subprocess.run([sys.executable, script, '--root', root], capture_output=True, text=True)
        return done.returncode, done.stdout
