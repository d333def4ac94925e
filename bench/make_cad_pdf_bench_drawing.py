"""Writes the CAD PDF benchmark's drawing (about 20 MB) to the path given as the first argument:
a grid of A3 sheets, 20,000 texts (Latin and Chinese), hatches and line work inside them."""
import sys
import ezdxf

SHEETS_X, SHEETS_Y = 5, 4
TEXTS = 20_000
W, H = 420, 297


def main(path):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    per_sheet = TEXTS // (SHEETS_X * SHEETS_Y)
    for sx in range(SHEETS_X):
        for sy in range(SHEETS_Y):
            x0, y0 = sx * (W + 30), sy * (H + 30)
            msp.add_lwpolyline([(x0, y0), (x0 + W, y0), (x0 + W, y0 + H), (x0, y0 + H)], close=True)
            for k in range(per_sheet):
                col, row = k % 25, k // 25
                label = f"R{row} C{col} 编号{k}" if k % 3 else f"Part {k} Ø{k % 90}"
                msp.add_text(label, dxfattribs={"height": 1.8}).set_placement((x0 + 5 + col * 16, y0 + 5 + row * 7))
            for k in range(40):
                hatch = msp.add_hatch(color=1 + k % 7)
                cx, cy = x0 + 10 + (k % 10) * 40, y0 + 250 + (k // 10) * 10
                hatch.paths.add_polyline_path([(cx, cy), (cx + 30, cy), (cx + 30, cy + 8), (cx, cy + 8)], is_closed=True)
            for k in range(6000):
                x = x0 + 5 + (k % 600) * 0.68
                msp.add_line((x, y0 + 200 + (k // 600) * 4), (x, y0 + 203 + (k // 600) * 4), dxfattribs={"color": 3})
            msp.add_circle((x0 + 380, y0 + 40), 20)
    doc.saveas(path)


if __name__ == "__main__":
    main(sys.argv[1])
