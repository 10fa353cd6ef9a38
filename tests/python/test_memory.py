# SPDX-FileCopyrightText: 2026 The twfilter developers
# SPDX-License-Identifier: MIT
"""Memory that runs out ends one document, not the batch: twfilter.convert
(on one thread and on several) and examples/python/dask_convert.py under a
limit of address space, beside a document whose ODT needs some 350 MB (a
paragraph of a million tabs).

AddressSanitizer's allocator ends the process where memory runs out instead
of throwing std::bad_alloc, so each case runs in an interpreter of its own
on the package built without sanitizers (TWFILTER_TEST_PLAIN_PYTHONPATH;
CTest builds it first in a sanitized tree)."""

import json
import os
import subprocess
import sys
import textwrap

import pytest

import twfilter
from conftest import SOURCE_DIR, document, make_samples

pytestmark = pytest.mark.skipif("odt" not in twfilter.FORMATS, reason="the ODT writer, which needs the memory, is not built")

PLAIN = os.environ.get("TWFILTER_TEST_PLAIN_PYTHONPATH", "")
EXAMPLE_DIR = SOURCE_DIR / "examples" / "python"
HEALTHY = [SOURCE_DIR / "samples" / f"{name}.tw" for name in ("letter", "justified-essay", "report-with-tables")]

# Limits the address space of the calling process to what it has now and
# 200 MiB more: enough for a sample's ODT, far from enough for the tabs'.
LIMIT = textwrap.dedent("""
    import resource

    def limit_memory():
        with open("/proc/self/status") as status:
            size = next(int(line.split()[1]) * 1024 for line in status if line.startswith("VmSize:"))
        resource.setrlimit(resource.RLIMIT_AS, (size + 200 * 2**20, resource.RLIM_INFINITY))
""")


def run_plain(script: str, *args) -> dict:
    """What `script` prints as JSON, run on the plain package."""
    if not PLAIN:
        pytest.skip("no package built without sanitizers (TWFILTER_TEST_PLAIN_PYTHONPATH)")
    env = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS")}
    env["PYTHONPATH"] = os.pathsep.join([PLAIN, str(EXAMPLE_DIR)])
    run = subprocess.run([sys.executable, "-c", LIMIT + textwrap.dedent(script), *map(str, args)],
                         capture_output=True, env=env, timeout=240)
    assert run.returncode == 0, run.stderr.decode(errors="replace")
    return json.loads(run.stdout)


@pytest.fixture(scope="module")
def tabs(tmp_path_factory):
    path = tmp_path_factory.mktemp("memory") / "tabs.tw"
    path.write_bytes(document(make_samples.select(1), make_samples.para(b"\t" * (1 << 20)),
                              layouts=[(1, b"\\01;/41;", b"FJf;LD6;TS12;")]))
    return path


@pytest.mark.parametrize("jobs", [1, 4])
def test_the_batch_gives_the_document_that_ran_out_its_own_result(tabs, tmp_path, jobs):
    paths = [HEALTHY[0], tabs, *HEALTHY[1:]]
    results = run_plain("""
        import json, sys
        import twfilter

        limit_memory()
        out, jobs, paths = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
        results = twfilter.convert(paths, "odt", out, jobs=jobs)
        print(json.dumps([[r.source, r.output, type(r.error).__name__, getattr(r.error, "reason", str(r.error))]
                          for r in results]))
    """, tmp_path / "out", jobs, *paths)
    assert [r[0] for r in results] == list(map(str, paths))
    assert results[1] == [str(tabs), None, "Error", "out of memory"]
    assert not (tmp_path / "out" / "tabs.odt").exists()
    assert not [p.name for p in (tmp_path / "out").iterdir() if p.name.startswith(".")], "temporaries left"
    for source, output, error, reason in results[:1] + results[2:]:
        if jobs == 1 or output:
            assert output == str(tmp_path / "out" / os.path.basename(source)).replace(".tw", ".odt"), reason
        else:
            # Beside the big one on another thread, a healthy document may run
            # out of memory too, and says so for itself.
            assert "memory" in reason.lower(), (source, error, reason)


def test_the_dask_example_reports_the_document_that_ran_out(tabs, tmp_path):
    paths = [HEALTHY[0], tabs, HEALTHY[1]]
    outcome = run_plain("""
        import json, sys
        from dask.distributed import Client, LocalCluster
        import dask_convert

        out, paths = sys.argv[1], sys.argv[2:]
        with LocalCluster(n_workers=1, threads_per_worker=1, processes=True, host="127.0.0.1",
                          dashboard_address=None, memory_limit=0) as cluster, Client(cluster) as client:
            client.run(limit_memory)
            converted, not_documents, failed = dask_convert.convert_batch(client, paths, "odt", out)
        print(json.dumps({"converted": converted, "not_documents": not_documents, "failed": failed}))
    """, tmp_path / "out", *paths)
    assert outcome["failed"] == [[str(tabs), "out of memory"]]  # its name is the entry's first
    assert outcome["not_documents"] == []
    assert sorted(source for source, _ in outcome["converted"]) == sorted(map(str, [HEALTHY[0], HEALTHY[1]]))
