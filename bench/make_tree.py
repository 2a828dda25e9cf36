#!/usr/bin/env python3
"""Generates the data of the storage benchmarks, once per run.

  make_tree.py duplicates DIR COUNT   files of 1 KiB to 4 MiB (most of them
                                      small), 5 % of them copies of others,
                                      spread over nested folders
  make_tree.py sized DIR COUNT        COUNT sparse files of 0 to 64 KiB in
                                      20 folders of 50 subfolders each
  make_tree.py flat DIR COUNT         COUNT empty files in DIR
  make_tree.py folders DIR COUNT      COUNT subfolders of 20 small files each
"""
import os
import random
import sys


def folder_for(root, index, rng):
    path = os.path.join(root, f"d{rng.randrange(40)}", f"e{rng.randrange(25)}")
    os.makedirs(path, exist_ok=True)
    return path


def duplicates(root, count):
    rng = random.Random(7)
    pool = os.urandom(4 * 1024 * 1024 + 4096)
    made = []
    for index in range(count):
        folder = folder_for(root, index, rng)
        name = os.path.join(folder, f"f{index}.bin")
        if made and rng.random() < 0.05:
            source, size, offset = made[rng.randrange(len(made))]
        else:
            source, size, offset = index, int(1024 * 4096 ** (rng.random() ** 6)), rng.randrange(4096)
            made.append((source, size, offset))
        body = source.to_bytes(16, "little") + pool[offset : offset + size - 16]
        with open(name, "wb") as out:
            out.write(body)


def sized(root, count):
    rng = random.Random(11)
    for index in range(count):
        folder = os.path.join(root, f"top{index % 20}", f"sub{(index // 20) % 50}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"f{index}"), "wb") as out:
            out.truncate(rng.randrange(65536))


def flat(root, count):
    os.makedirs(root, exist_ok=True)
    for index in range(count):
        open(os.path.join(root, f"f{index}"), "wb").close()


def folders(root, count):
    for index in range(count):
        folder = os.path.join(root, f"sub{index}")
        os.makedirs(folder, exist_ok=True)
        for file in range(20):
            with open(os.path.join(folder, f"f{file}"), "wb") as out:
                out.truncate(1000 + file)


if __name__ == "__main__":
    kind, root, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    {"duplicates": duplicates, "sized": sized, "flat": flat, "folders": folders}[kind](root, count)
