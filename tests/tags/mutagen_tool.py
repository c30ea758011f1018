#!/usr/bin/python3
"""Independent reader and writer of audio tags for the tag tests (mutagen).

  mutagen_tool.py dump FILE        prints the file's tags as JSON
  mutagen_tool.py write FILE JSON  writes the tags given (see write())
"""
import json
import sys

import mutagen
from mutagen.apev2 import APEv2
from mutagen.asf import ASF
from mutagen.flac import FLAC, Picture
from mutagen.id3 import APIC, COMM, ID3, POPM, TXXX, Frames
from mutagen.mp4 import MP4, MP4Cover


def id3_of(path):
    f = mutagen.File(path)
    if f.tags is None:
        f.add_tags()
    return f, f.tags


def dump(path):
    out = {}
    low = path.lower()
    if low.endswith(".ape"):
        try:
            tags = APEv2(path)
        except mutagen.apev2.APENoHeaderError:
            tags = {}
        for k, v in tags.items():
            out[k.upper()] = list(v) if v.kind == 0 else ["<binary>"]
        f = mutagen.File(path)
    else:
        f = mutagen.File(path)
        if isinstance(f, FLAC):
            if f.tags:
                for k, v in f.tags:
                    out.setdefault(k.upper(), []).append(v)
            out["__pictures"] = [[p.type, p.mime, p.desc, len(p.data)] for p in f.pictures]
        elif isinstance(f, MP4):
            for k, v in (f.tags or {}).items():
                if k in ("trkn", "disk"):
                    out[k] = ["%d/%d" % tuple(x) for x in v]
                elif k == "covr":
                    out[k] = ["%d:%d" % (c.imageformat, len(c)) for c in v]
                else:
                    out[k] = [str(x) for x in v]
        elif isinstance(f, ASF):
            for k, v in (f.tags or {}).items():
                if k == "WM/Picture":
                    out[k] = ["<picture>" for _ in v]
                else:
                    out[k] = [str(x.value) for x in v]
        else:
            tags = f.tags
            if tags is not None:
                out["__version"] = ["2.%d" % tags.version[1]]
                for frame in tags.values():
                    key = frame.HashKey
                    if isinstance(frame, POPM):
                        out[key] = [str(frame.rating)]
                    elif isinstance(frame, APIC):
                        out[key] = [frame.mime, str(int(frame.type)), frame.desc, str(len(frame.data))]
                    elif hasattr(frame, "text"):
                        out[key] = [str(t) for t in frame.text]
    info = f.info
    out["__info"] = [str(round(info.length, 2)), str(getattr(info, "sample_rate", 0)),
                     str(getattr(info, "channels", 0))]
    print(json.dumps(out, ensure_ascii=False))


def write(path, spec):
    low = path.lower()
    if low.endswith(".ape"):
        try:
            tags = APEv2(path)
        except mutagen.apev2.APENoHeaderError:
            tags = APEv2()
        for k, v in spec.items():
            tags[k] = "\0".join(v)
        tags.save(path)
        return
    f = mutagen.File(path)
    if isinstance(f, FLAC):
        for k, v in spec.items():
            if k == "__picture":
                p = Picture()
                p.type = 3
                p.mime = "image/png"
                p.desc = "front"
                with open(v[0], "rb") as fh:
                    p.data = fh.read()
                f.add_picture(p)
            else:
                f[k] = v
        f.save()
    elif isinstance(f, MP4):
        if f.tags is None:
            f.add_tags()
        for k, v in spec.items():
            if k in ("trkn", "disk"):
                f.tags[k] = [tuple(int(x) for x in v[0].split("/"))]
            elif k == "covr":
                with open(v[0], "rb") as fh:
                    f.tags[k] = [MP4Cover(fh.read(), MP4Cover.FORMAT_PNG)]
            else:
                f.tags[k] = v
        f.save()
    elif isinstance(f, ASF):
        for k, v in spec.items():
            f[k] = v
        f.save()
    else:
        f, tags = id3_of(path)
        for k, v in spec.items():
            parts = k.split(":")
            if parts[0] == "TXXX":
                tags.add(TXXX(encoding=3, desc=parts[1], text=v))
            elif parts[0] == "COMM":
                tags.add(COMM(encoding=3, desc=parts[1], lang=parts[2], text=v))
            elif parts[0] == "POPM":
                tags.add(POPM(email=parts[1], rating=int(v[0]), count=0))
            elif parts[0] == "APIC":
                with open(v[0], "rb") as fh:
                    tags.add(APIC(encoding=3, mime="image/png", type=3, desc="front", data=fh.read()))
            else:
                tags.add(Frames[parts[0]](encoding=3, text=v))
        f.save(v2_version=4)


if __name__ == "__main__":
    if sys.argv[1] == "dump":
        dump(sys.argv[2])
    else:
        write(sys.argv[2], json.loads(sys.argv[3]))
