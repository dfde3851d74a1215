#!/usr/bin/python3
"""Side-by-side comparison of the colour-reduction engine with libimagequant, ImageMagick and Pillow.

Called by ./run, which builds the harness. Steps: prepare the test images as PPM, time and reduce
each one with every quantizer (the C harness for the engine, libimagequant and ImageMagick; Pillow
in this process), measure quality against the original, print one table, write a contact sheet,
and check once that the engine gives the same bytes under Wine as natively.
"""
import argparse
import csv
import io
import math
import os
import subprocess
import sys
import time

import numpy as np
from PIL import Image, ImageDraw
import skimage.data
from skimage.color import deltaE_ciede2000, rgb2lab

IMAGES = ["astronaut.png", "chelsea.png", "coffee.png", "motorcycle_left.png", "hubble_deep_field.jpg", "logo.png"]
COLOURS = [256, 64, 16]
QUANTIZERS = ["engine", "libimagequant", "imagemagick", "pillow"]


def prepare(out):
    """Writes every input as a binary PPM (alpha composited onto white); returns [(name, path)]."""
    data_dir = os.path.dirname(skimage.data.__file__)
    result = []
    for file in IMAGES:
        im = Image.open(os.path.join(data_dir, file))
        if im.mode in ("RGBA", "LA", "P"):
            im = im.convert("RGBA")
            white = Image.new("RGBA", im.size, (255, 255, 255, 255))
            im = Image.alpha_composite(white, im)
        im = im.convert("RGB")
        name = os.path.splitext(file)[0]
        path = os.path.join(out, name + ".ppm")
        im.save(path)
        result.append((name, path))
    # A smooth gradient: banding shows at once without dithering.
    w, h = 512, 512
    x = np.linspace(0.0, 1.0, w)[None, :]
    y = np.linspace(0.0, 1.0, h)[:, None]
    g = np.stack(np.broadcast_arrays(x * 255, y * 255, (1 - (x + y) / 2) * 255), axis=-1)
    path = os.path.join(out, "gradient.ppm")
    Image.fromarray(np.round(g).astype(np.uint8), "RGB").save(path)
    result.append(("gradient", path))
    return result


def run_harness(harness, name, path, out, reps):
    env = dict(os.environ, OMP_NUM_THREADS="1", MAGICK_THREAD_LIMIT="1")
    text = subprocess.run([harness, "all", path, os.path.join(out, name), str(reps)], check=True,
                          capture_output=True, text=True, env=env).stdout
    rows = []
    for q, colours, dither, ms, w, h in csv.reader(io.StringIO(text)):
        rows.append((q, int(colours), int(dither), float(ms), int(w) * int(h)))
    return rows


def run_pillow(name, path, out, reps):
    src = Image.open(path)
    src.load()
    rows = []
    for colours in COLOURS:
        for dither in (0, 1):
            best = math.inf
            for _ in range(reps):
                t0 = time.perf_counter()
                if dither:
                    # Pillow dithers only when mapping onto a given palette: build it, then map.
                    pal = src.quantize(colors=colours)
                    res = src.quantize(palette=pal, dither=Image.Dither.FLOYDSTEINBERG)
                else:
                    res = src.quantize(colors=colours, dither=Image.Dither.NONE)
                best = min(best, (time.perf_counter() - t0) * 1000.0)
            res.convert("RGB").save(os.path.join(out, f"{name}__pillow__{colours}__{dither}.ppm"))
            rows.append(("pillow", colours, dither, best, src.width * src.height))
    return rows


def quality(orig, path):
    res = np.asarray(Image.open(path).convert("RGB"))
    mse = np.mean((orig.astype(np.float64) - res.astype(np.float64)) ** 2)
    psnr = math.inf if mse == 0 else 10 * math.log10(255.0 ** 2 / mse)
    de = deltaE_ciede2000(rgb2lab(orig), rgb2lab(res))
    return psnr, float(np.mean(de)), float(np.percentile(de, 95)), len(np.unique(res.reshape(-1, 3), axis=0))


def contact_sheet(images, out, colours, crop=200):
    """One row per image: the original and every result at `colours`, a 1:1 crop from the centre."""
    cols = [("original", None)] + [(f"{q} {'dith' if d else 'flat'}", (q, d)) for q in QUANTIZERS for d in (0, 1)]
    pad, head = 4, 18
    sheet = Image.new("RGB", (len(cols) * (crop + pad) + pad + 110, len(images) * (crop + pad) + pad + head),
                      (255, 255, 255))
    draw = ImageDraw.Draw(sheet)
    for c, (label, _) in enumerate(cols):
        draw.text((110 + pad + c * (crop + pad), 4), label, fill=(0, 0, 0))
    for r, (name, path) in enumerate(images):
        y = head + pad + r * (crop + pad)
        draw.text((4, y + crop // 2), name, fill=(0, 0, 0))
        for c, (label, key) in enumerate(cols):
            p = path if key is None else os.path.join(out, f"{name}__{key[0]}__{colours}__{key[1]}.ppm")
            im = Image.open(p).convert("RGB")
            left, top = max(0, (im.width - crop) // 2), max(0, (im.height - crop) // 2)
            sheet.paste(im.crop((left, top, left + crop, top + crop)), (110 + pad + c * (crop + pad), y))
    target = os.path.join(out, f"contact-sheet-{colours}.png")
    sheet.save(target)
    return target


def wine_check(harness, harness_exe, wine_run, images, out):
    """The engine built for Windows and run under Wine must give the native bytes."""
    name, path = images[0]
    results = []
    for colours in (256, 16):
        for dither in (0, 1):
            native = os.path.join(out, f"native-{colours}-{dither}.ppm")
            subprocess.run([harness, "engine", path, str(colours), str(dither), native], check=True)
            wine_out = f"wine-{colours}-{dither}.ppm"
            subprocess.run([wine_run, os.path.abspath(harness_exe), "engine", os.path.basename(path), str(colours), str(dither),
                            wine_out], check=True, cwd=out, capture_output=True)
            with open(native, "rb") as a, open(os.path.join(out, wine_out), "rb") as b:
                same = a.read() == b.read()
            results.append((name, colours, dither, same))
    return results


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--harness", required=True)
    ap.add_argument("--harness-exe")
    ap.add_argument("--wine-run")
    ap.add_argument("--out", required=True)
    ap.add_argument("--reps", type=int, default=5)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)

    images = prepare(args.out)
    rows = []
    for name, path in images:
        print(f"... {name}", file=sys.stderr, flush=True)
        for q, colours, dither, ms, pixels in run_harness(args.harness, name, path, args.out, args.reps) + \
                run_pillow(name, path, args.out, max(1, args.reps // 2)):
            rows.append(dict(image=name, q=q, colours=colours, dither=dither, ms_per_mp=ms / (pixels / 1e6)))

    originals = {name: np.asarray(Image.open(path).convert("RGB")) for name, path in images}
    for r in rows:
        p = os.path.join(args.out, f"{r['image']}__{r['q']}__{r['colours']}__{r['dither']}.ppm")
        r["psnr"], r["de_mean"], r["de_p95"], r["used"] = quality(originals[r["image"]], p)

    engine_ms = {(r["image"], r["colours"], r["dither"]): r["ms_per_mp"] for r in rows if r["q"] == "engine"}
    print("Per image (time in ms per megapixel, best of runs, single thread; x = time / engine time)")
    print(f"{'image':18} {'col':>3} {'dith':>4} {'quantizer':13} {'ms/MP':>8} {'x':>6} {'PSNR':>6} "
          f"{'dE00':>6} {'dE95':>6} {'used':>4}")
    for r in rows:
        x = r["ms_per_mp"] / engine_ms[(r["image"], r["colours"], r["dither"])]
        print(f"{r['image']:18} {r['colours']:>3} {r['dither']:>4} {r['q']:13} {r['ms_per_mp']:8.1f} {x:6.2f} "
              f"{r['psnr']:6.2f} {r['de_mean']:6.2f} {r['de_p95']:6.2f} {r['used']:>4}")

    print()
    print("Summary over the 7 images (time: geometric mean of ms/MP; quality: mean over images)")
    print(f"{'col':>3} {'dith':>4} {'quantizer':13} {'ms/MP':>8} {'x':>6} {'PSNR':>6} {'dE00':>6} {'dE95':>6}")
    for colours in COLOURS:
        for dither in (0, 1):
            sel = {q: [r for r in rows if r["q"] == q and r["colours"] == colours and r["dither"] == dither]
                   for q in QUANTIZERS}
            gm = {q: math.exp(np.mean([math.log(r["ms_per_mp"]) for r in v])) for q, v in sel.items()}
            for q in QUANTIZERS:
                v = sel[q]
                print(f"{colours:>3} {dither:>4} {q:13} {gm[q]:8.1f} {gm[q] / gm['engine']:6.2f} "
                      f"{np.mean([r['psnr'] for r in v]):6.2f} {np.mean([r['de_mean'] for r in v]):6.2f} "
                      f"{np.mean([r['de_p95'] for r in v]):6.2f}")

    print()
    for colours in (16, 64):
        print("contact sheet:", contact_sheet(images, args.out, colours))
    if args.harness_exe and args.wine_run:
        for name, colours, dither, same in wine_check(args.harness, args.harness_exe, args.wine_run, images,
                                                      args.out):
            print(f"wine vs native, {name} {colours} colours dither {dither}: {'identical' if same else 'DIFFERENT'}")


if __name__ == "__main__":
    main()
