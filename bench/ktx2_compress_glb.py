#!/usr/bin/env python3
"""Rewrites a GLB with its PNG and JPEG textures as ETC1S KTX2 pictures (KHR_texture_basisu).

    bench/ktx2_compress_glb.py ENCODER IN.glb OUT.glb

ENCODER is the Basis Universal command-line encoder (run once, outside the build: its output is
what the benchmarks load). Base colour and emissive pictures are encoded as sRGB, the others as
linear data. The binary chunk is laid out anew, each buffer view aligned to 4 bytes.
"""
import json
import os
import struct
import subprocess
import sys
import tempfile

LINEAR_SLOTS = ("normalTexture", "occlusionTexture", "metallicRoughnessTexture")


def read_glb(path):
    data = open(path, "rb").read()
    magic, version, _ = struct.unpack_from("<III", data, 0)
    assert magic == 0x46546C67 and version == 2, "not a GLB 2.0 file"
    json_length, _ = struct.unpack_from("<II", data, 12)
    document = json.loads(data[20:20 + json_length])
    at = 20 + json_length
    binary = b""
    if at < len(data):
        bin_length, _ = struct.unpack_from("<II", data, at)
        binary = data[at + 8:at + 8 + bin_length]
    return document, binary


def write_glb(path, document, binary):
    text = json.dumps(document, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    binary += b"\0" * (-len(binary) % 4)
    total = 12 + 8 + len(text) + 8 + len(binary)
    with open(path, "wb") as out:
        out.write(struct.pack("<III", 0x46546C67, 2, total))
        out.write(struct.pack("<II", len(text), 0x4E4F534A) + text)
        out.write(struct.pack("<II", len(binary), 0x004E4942) + binary)


def linear_images(document):
    linear = set()
    for material in document.get("materials", []):
        slots = dict(material)
        slots.update(material.get("pbrMetallicRoughness", {}))
        for slot in LINEAR_SLOTS:
            if slot in slots:
                source = document["textures"][slots[slot]["index"]].get("source")
                if source is not None:
                    linear.add(source)
    return linear


def main(encoder, source, target):
    document, binary = read_glb(source)
    views = document["bufferViews"]
    linear = linear_images(document)
    replaced = {}
    with tempfile.TemporaryDirectory() as folder:
        for index, image in enumerate(document.get("images", [])):
            if image.get("mimeType") not in ("image/png", "image/jpeg") or "bufferView" not in image:
                continue
            view = views[image["bufferView"]]
            start = view.get("byteOffset", 0)
            extension = ".png" if image["mimeType"] == "image/png" else ".jpg"
            picture = os.path.join(folder, f"{index}{extension}")
            compressed = os.path.join(folder, f"{index}.ktx2")
            open(picture, "wb").write(binary[start:start + view["byteLength"]])
            command = [encoder, "-ktx2", "-mipmap", "-file", picture, "-output_file", compressed]
            if index in linear:
                command.append("-linear")
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
            replaced[image["bufferView"]] = open(compressed, "rb").read()
            image["mimeType"] = "image/ktx2"
    out = bytearray()
    for number, view in enumerate(views):
        start = view.get("byteOffset", 0)
        payload = replaced.get(number, binary[start:start + view["byteLength"]])
        out += b"\0" * (-len(out) % 4)
        view["byteOffset"] = len(out)
        view["byteLength"] = len(payload)
        out += payload
    document["buffers"][0]["byteLength"] = len(out)
    for texture in document.get("textures", []):
        if texture.get("source") is not None and \
                document["images"][texture["source"]].get("mimeType") == "image/ktx2":
            texture.setdefault("extensions", {})["KHR_texture_basisu"] = {"source": texture.pop("source")}
    for key in ("extensionsUsed", "extensionsRequired"):
        names = document.setdefault(key, [])
        if "KHR_texture_basisu" not in names:
            names.append("KHR_texture_basisu")
    write_glb(target, document, bytes(out))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
