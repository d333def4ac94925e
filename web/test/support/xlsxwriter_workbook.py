"""Writes, with python3-xlsxwriter, a workbook that uses what the fidelity analysis reads:
frozen panes, widths, formats, a table, conditional formats, a validation, a filter, one picture
placed twice, an unused picture added by the caller, a text box and a column chart."""
import struct
import sys
import zlib

import xlsxwriter


def png(path):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    header = struct.pack('>IIBBBBB', 2, 2, 8, 2, 0, 0, 0)
    pixels = zlib.compress(b'\x00' + b'\xff\x00\x00' * 2 + b'\x00' + b'\x00\x00\xff' * 2)
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', pixels) + chunk(b'IEND', b''))


out, picture = sys.argv[1], sys.argv[2]
png(picture)
book = xlsxwriter.Workbook(out)
sheet = book.add_worksheet('Data')
book.add_worksheet('Hidden').hide()
sheet.freeze_panes(1, 2)
sheet.set_column('B:B', 20)
sheet.set_row(5, 30)
sheet.set_tab_color('#00B050')
bold_red = book.add_format({'bold': True, 'bg_color': '#FFC7CE', 'font_color': '#9C0006', 'rotation': 45})
sheet.write('A1', 'Name', bold_red)
sheet.write_row('A2', ['apple', 7, 7, 7])
sheet.write_blank('A3', None, book.add_format({'italic': True}))
sheet.write('B3', 5)
sheet.conditional_format('B2:D2', {'type': '3_color_scale', 'min_color': '#F8696B', 'mid_color': '#FFEB84', 'max_color': '#63BE7B'})
sheet.conditional_format('A3:B3', {'type': 'cell', 'criteria': '<', 'value': 1, 'format': book.add_format({'bg_color': '#C6EFCE'})})
sheet.add_table('F10:G13', {'style': 'Table Style Medium 9', 'columns': [{'header': 'Q'}, {'header': 'V'}]})
sheet.data_validation('C5', {'validate': 'list', 'source': ['yes', 'no']})
sheet.autofilter('A1:D3')
sheet.insert_image('E2', picture)
sheet.insert_image('E8', picture)
sheet.insert_textbox('H2', 'Hello', {'fill': {'color': '#FFFF00'}, 'width': 128, 'height': 64})
for row, (quarter, value) in enumerate([('Q1', 3), ('Q2', 5)], start=20):
    sheet.write_row(row, 0, [quarter, value])
chart = book.add_chart({'type': 'column'})
chart.add_series({'name': 'Sales', 'categories': '=Data!$A$21:$A$22', 'values': '=Data!$B$21:$B$22', 'fill': {'color': '#112233'}})
chart.set_title({'name': 'Quarters'})
sheet.insert_chart('J2', chart)
book.close()
