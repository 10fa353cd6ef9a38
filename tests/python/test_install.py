# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""`import twfilter` from the build tree and from an installed prefix that
was moved elsewhere: the package, the document library and the filter all
come from the tree they lie in."""

import os
import shutil
import subprocess
import sys

import pytest

from conftest import BUILD_DIR, SOURCE_DIR, twview

COMMAND = "import twfilter; print(twfilter.open('samples/letter.tw').markdown())"
WHERE = "import twfilter; print(twfilter.__file__); print(twfilter._twfilter.filter_identity()[0])"


def python(pythonpath, code):
    env = dict(os.environ, PYTHONPATH=str(pythonpath))
    run = subprocess.run([sys.executable, "-c", code], cwd=SOURCE_DIR, env=env, capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    return run.stdout


def expected_markdown():
    return twview("--format", "markdown", SOURCE_DIR / "samples" / "letter.tw").decode() + "\n"


def test_from_the_build_tree():
    package = os.environ["PYTHONPATH"].split(os.pathsep)[0]
    assert python(package, COMMAND) == expected_markdown()
    module, filter_path = python(package, WHERE).splitlines()
    assert module.startswith(package) and filter_path.startswith(str(BUILD_DIR))


def test_from_an_installed_prefix_moved_elsewhere(tmp_path):
    if BUILD_DIR is None or "TWFILTER_TEST_CMAKE" not in os.environ:
        pytest.skip("run by CTest, which names the build tree and cmake")
    staged, prefix = tmp_path / "staged", tmp_path / "prefix"
    # What the module needs: the filter, the document library and the package.
    for component in ("Runtime", "DocRuntime", "Python"):
        run = subprocess.run([os.environ["TWFILTER_TEST_CMAKE"], "--install", BUILD_DIR, "--prefix", staged,
                              "--component", component], capture_output=True, text=True)
        assert run.returncode == 0, run.stderr
    shutil.move(staged, prefix)
    package = prefix / os.environ["TWFILTER_TEST_PYTHON_DIR"]
    names = set(os.listdir(package / "twfilter"))
    assert {"__init__.py", "__init__.pyi", "py.typed"} <= names
    assert any(n.startswith("_twfilter.cpython-") and n.endswith(".so") for n in names), names
    assert python(package, COMMAND) == expected_markdown()
    module, filter_path = python(package, WHERE).splitlines()
    assert module.startswith(str(package)) and filter_path.startswith(str(prefix))
