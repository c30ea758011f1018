#!/usr/bin/python3
"""Mutated audio files through quorvelctl tags and quorvelctl import.

  audio_mutants.py QUORVELCTL FIXTURE_DIR WORK_DIR [COUNT]

FIXTURE_DIR holds one small file per format (tests/tags/make_fixtures.sh
makes them). For each, COUNT mutants (default 1000) are written to WORK_DIR:
bytes flipped, cut short, or a size field of the container faked. Each
mutant goes through "quorvelctl tags" (in batches) and the whole folder
through "quorvelctl import" into a new library, under a private HOME. A
crash is an exit by a signal or an exit code other than 0 and 1; the
batches that crash are printed with their files.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile


def mutate(data, rnd):
    b = bytearray(data)
    kind = rnd.randrange(3)
    if kind == 0:  # flip bytes
        for _ in range(rnd.randint(1, 16)):
            i = rnd.randrange(len(b))
            b[i] ^= 1 << rnd.randrange(8)
    elif kind == 1:  # cut short
        b = b[: rnd.randrange(1, len(b))]
    else:  # a 32-bit size field faked: huge, zero or off by some bytes
        i = rnd.randrange(max(1, min(len(b) - 4, 4096)))
        value = rnd.choice([0, 0xFFFFFFFF, 0x7FFFFFFF, rnd.randrange(1 << 32)])
        b[i : i + 4] = value.to_bytes(4, rnd.choice(["big", "little"]))
    return bytes(b)


def run(cmd, env):
    p = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    return p.returncode, p.stderr.decode("utf-8", "replace"), p.stdout.decode("utf-8", "replace")


def main():
    ctl, fixtures, work = sys.argv[1], sys.argv[2], sys.argv[3]
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 1000
    rnd = random.Random(20261214)
    home = tempfile.mkdtemp(prefix="quorvel-mutants-home-")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_STATE_HOME=home + "/state",
               XDG_CONFIG_HOME=home + "/config", XDG_MUSIC_DIR=home + "/Music", XDG_RUNTIME_DIR=home + "/run")
    os.makedirs(home + "/run", exist_ok=True)
    crashes = 0
    for name in sorted(os.listdir(fixtures)):
        src = os.path.join(fixtures, name)
        ext = os.path.splitext(name)[1]
        stem = name.replace(".", "_")
        folder = os.path.join(work, stem)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        data = open(src, "rb").read()
        files = []
        for i in range(count):
            path = os.path.join(folder, "%s_%04d%s" % (stem, i, ext))
            with open(path, "wb") as f:
                f.write(mutate(data, rnd))
            files.append(path)
        tags_runs = 0
        for at in range(0, len(files), 100):
            batch = files[at : at + 100]
            code, err, _ = run([ctl, "tags"] + batch, env)
            tags_runs += 1
            if code not in (0, 1):
                crashes += 1
                print("CRASH tags exit %d on %s..%s\n%s" % (code, batch[0], batch[-1], err[-2000:]))
        code, err, out = run([ctl, "import", "--library", os.path.join(work, stem + ".fdb"), folder], env)
        if code != 0:
            crashes += 1
            print("IMPORT exit %d on %s\n%s" % (code, folder, err[-2000:]))
        summary = out.strip().splitlines()[-1] if out.strip() else ""
        print("%s: %d mutants, %d tags runs, import exit %d: %s" % (name, count, tags_runs, code, summary),
              flush=True)
    shutil.rmtree(home, ignore_errors=True)
    print("crashes: %d" % crashes)
    return 1 if crashes else 0


if __name__ == "__main__":
    sys.exit(main())
