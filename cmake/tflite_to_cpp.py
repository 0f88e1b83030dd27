#!/usr/bin/env python3
"""Turns a TFLite model file into a C++ source holding its graph and weights as constants
(segmentation/network_graph.h), so that no model file is read at run time.

    tflite_to_cpp.py MODEL.tflite SYMBOL OUTPUT.cpp

Only the standard library: a flatbuffer is read field by field through its vtables. Operators
outside the set the GPU passes know stop the build with a message naming them.
"""
import struct
import sys

# TFLite's builtin operator codes and tensor types (from the schema's enums).
ADD, AVERAGE_POOL_2D, CONV_2D, DEPTHWISE_CONV_2D, DEQUANTIZE = 0, 1, 3, 4, 6
LOGISTIC, MUL, RELU, RELU6, RESIZE_BILINEAR, CUSTOM, MEAN, HARD_SWISH = 14, 18, 19, 21, 23, 32, 40, 117
FLOAT32, FLOAT16, INT32 = 0, 1, 2
PADDING_SAME, PADDING_VALID = 0, 1
FUSED = {0: "None", 1: "Relu", 3: "Relu6"}


class Table:
    """One flatbuffer table: fields by index, through the vtable the table points back to."""

    def __init__(self, data, pos):
        self.d = data
        self.pos = pos
        self.vtable = pos - struct.unpack_from("<i", data, pos)[0]
        self.vtable_size = struct.unpack_from("<H", data, self.vtable)[0]

    def _field(self, index):
        entry = 4 + 2 * index
        if entry >= self.vtable_size:
            return 0
        offset = struct.unpack_from("<H", self.d, self.vtable + entry)[0]
        return self.pos + offset if offset else 0

    def scalar(self, index, fmt, default=0):
        at = self._field(index)
        return struct.unpack_from("<" + fmt, self.d, at)[0] if at else default

    def _target(self, index):
        at = self._field(index)
        return at + struct.unpack_from("<I", self.d, at)[0] if at else 0

    def table(self, index):
        at = self._target(index)
        return Table(self.d, at) if at else None

    def _vector(self, index):
        at = self._target(index)
        if not at:
            return 0, 0
        return struct.unpack_from("<I", self.d, at)[0], at + 4

    def tables(self, index):
        count, start = self._vector(index)
        return [Table(self.d, start + 4 * i + struct.unpack_from("<I", self.d, start + 4 * i)[0])
                for i in range(count)]

    def ints(self, index):
        count, start = self._vector(index)
        return list(struct.unpack_from("<%di" % count, self.d, start)) if count else []

    def bytes(self, index):
        count, start = self._vector(index)
        return self.d[start:start + count]

    def string(self, index):
        return self.bytes(index).decode("utf-8")


def fail(message):
    sys.exit("tflite_to_cpp: " + message)


def same_padding(size, kernel, stride):
    out = (size + stride - 1) // stride
    total = max((out - 1) * stride + kernel - size, 0)
    return out, total // 2


class Model:
    def __init__(self, data):
        root = Table(data, struct.unpack_from("<I", data, 0)[0])
        self.codes = []
        for code in root.tables(1):
            # The old byte-wide code and the newer 32-bit one: the larger is the operator.
            builtin = max(code.scalar(0, "b"), code.scalar(3, "i"))
            self.codes.append((builtin, code.string(1) if builtin == CUSTOM else ""))
        subgraphs = root.tables(2)
        if len(subgraphs) != 1:
            fail("expected one subgraph, found %d" % len(subgraphs))
        graph = subgraphs[0]
        self.buffers = [buffer.bytes(0) for buffer in root.tables(4)]
        self.tensors = [(t.ints(0), t.scalar(1, "b"), t.scalar(2, "I"), t.string(3)) for t in graph.tables(0)]
        self.inputs = graph.ints(1)
        self.outputs = graph.ints(2)
        self.operators = graph.tables(3)

    def constant(self, tensor, dequantized):
        """The float values of a constant tensor (stored as float32, or float16 behind DEQUANTIZE)."""
        if tensor in dequantized:
            tensor = dequantized[tensor]
        shape, kind, buffer, name = self.tensors[tensor]
        raw = self.buffers[buffer] if buffer < len(self.buffers) else b""
        count = 1
        for extent in shape:
            count *= extent
        if kind == FLOAT32 and len(raw) == 4 * count:
            return list(struct.unpack("<%df" % count, raw))
        if kind == FLOAT16 and len(raw) == 2 * count:
            return list(struct.unpack("<%de" % count, raw))
        if kind == INT32 and len(raw) == 4 * count:
            return list(struct.unpack("<%di" % count, raw))
        fail("tensor %d (%s) is not a constant the passes can read" % (tensor, name))


def nhwc(shape, what):
    if len(shape) != 4 or shape[0] != 1:
        fail("%s has shape %s, expected 1 x H x W x C" % (what, shape))
    return shape[1], shape[2], shape[3]


def convert(data):
    model = Model(data)
    dequantized = {}      # output tensor of a DEQUANTIZE -> its float16 input
    activations = {}      # model tensor -> our activation index
    shapes = []
    weights = []
    ops = []

    def activation(tensor):
        if tensor not in activations:
            activations[tensor] = len(shapes)
            shapes.append(nhwc(model.tensors[tensor][0], "tensor %d" % tensor))
        return activations[tensor]

    def add_weights(values):
        offset = len(weights)
        weights.extend(float(v) for v in values)
        return offset, len(values)

    for tensor in model.inputs:
        activation(tensor)
    for index, op in enumerate(model.operators):
        code, custom = model.codes[op.scalar(0, "I")]
        ins, outs = op.ints(1), op.ints(2)
        options = op.table(4)
        if code == DEQUANTIZE:
            dequantized[outs[0]] = ins[0]
            continue
        entry = {"kind": None, "model": index, "inputs": [-1, -1], "kh": 1, "kw": 1, "sh": 1, "sw": 1,
                 "pt": 0, "pl": 0, "act": "None", "align": 0, "half": 0, "w": (0, 0), "b": (0, 0)}
        in_h, in_w, in_c = nhwc(model.tensors[ins[0]][0], "input of operator %d" % index)
        out_h, out_w, out_c = nhwc(model.tensors[outs[0]][0], "output of operator %d" % index)

        def window(kernel_h, kernel_w, padding, stride_h, stride_w):
            entry.update(kh=kernel_h, kw=kernel_w, sh=stride_h, sw=stride_w)
            if padding == PADDING_SAME:
                expect_h, entry["pt"] = same_padding(in_h, kernel_h, stride_h)
                expect_w, entry["pl"] = same_padding(in_w, kernel_w, stride_w)
            else:
                expect_h = (in_h - kernel_h) // stride_h + 1
                expect_w = (in_w - kernel_w) // stride_w + 1
            if (expect_h, expect_w) != (out_h, out_w):
                fail("operator %d: output %dx%d, its window gives %dx%d" % (index, out_h, out_w, expect_h, expect_w))

        if code in (CONV_2D, DEPTHWISE_CONV_2D):
            depthwise = code == DEPTHWISE_CONV_2D
            filt = model.tensors[ins[1]][0]
            stride_w, stride_h = options.scalar(1, "i", 1), options.scalar(2, "i", 1)
            fused = options.scalar(4 if depthwise else 3, "b")
            dilation = (options.scalar(5 if depthwise else 4, "i", 1), options.scalar(6 if depthwise else 5, "i", 1))
            if dilation != (1, 1):
                fail("operator %d: dilated convolutions are not supported" % index)
            if depthwise:
                if filt[0] != 1 or filt[3] != out_c or out_c != in_c:
                    fail("operator %d: only depthwise convolutions of multiplier 1" % index)
            elif filt[0] != out_c or filt[3] != in_c:
                fail("operator %d: filter %s for %d -> %d channels" % (index, filt, in_c, out_c))
            entry["kind"] = "Depthwise" if depthwise else "Convolution"
            window(filt[1], filt[2], options.scalar(0, "b"), stride_h, stride_w)
            if fused not in FUSED:
                fail("operator %d: fused activation %d" % (index, fused))
            entry["act"] = FUSED[fused]
            entry["w"] = add_weights(model.constant(ins[1], dequantized))
            if len(ins) > 2 and ins[2] >= 0:
                entry["b"] = add_weights(model.constant(ins[2], dequantized))
            else:
                entry["b"] = add_weights([0.0] * out_c)
        elif code in (AVERAGE_POOL_2D, MEAN):
            if code == AVERAGE_POOL_2D:
                whole = (options.scalar(4, "i"), options.scalar(3, "i")) == (in_h, in_w)
                fused = options.scalar(5, "b")
            else:
                whole = sorted(model.constant(ins[1], dequantized)) == [1, 2]
                fused = 0
            if not whole or (out_h, out_w, out_c) != (1, 1, in_c) or fused != 0:
                fail("operator %d: only averages over the whole picture are supported" % index)
            entry["kind"] = "GlobalAveragePool"
        elif code in (ADD, MUL):
            fused = options.scalar(0, "b") if options else 0
            if fused not in FUSED:
                fail("operator %d: fused activation %d" % (index, fused))
            entry["act"] = FUSED[fused]
            entry["kind"] = "Add" if code == ADD else "Mul"
            b_h, b_w, b_c = nhwc(model.tensors[ins[1]][0], "second input of operator %d" % index)
            same = (b_h, b_w, b_c) == (in_h, in_w, in_c)
            gate = code == MUL and (b_h, b_w, b_c) == (1, 1, in_c)
            if not (same or gate):
                fail("operator %d: broadcast of %s over %s" % (index, (b_h, b_w, b_c), (in_h, in_w, in_c)))
            entry["inputs"][1] = activation(ins[1])
        elif code in (RELU, RELU6, HARD_SWISH, LOGISTIC):
            entry["kind"] = {RELU: "Relu", RELU6: "Relu6", HARD_SWISH: "HardSwish", LOGISTIC: "Logistic"}[code]
            if entry["kind"] == "Relu6":
                fail("operator %d: RELU6 on its own is not supported" % index)
        elif code == RESIZE_BILINEAR:
            entry["kind"] = "ResizeBilinear"
            entry["align"] = options.scalar(2, "b") if options else 0
            entry["half"] = options.scalar(3, "b") if options else 0
        elif code == CUSTOM and custom == "Convolution2DTransposeBias":
            # Its options are three 32-bit integers: padding (1 same, 2 valid), stride x, stride y.
            raw = op.bytes(5)
            if len(raw) < 12:
                fail("operator %d: %d bytes of options" % (index, len(raw)))
            padding, stride_w, stride_h = struct.unpack_from("<3i", raw, 0)
            filt = model.tensors[ins[1]][0]
            if filt[0] != out_c or filt[3] != in_c:
                fail("operator %d: filter %s for %d -> %d channels" % (index, filt, in_c, out_c))
            if (filt[1], filt[2]) != (stride_h, stride_w) or (out_h, out_w) != (in_h * stride_h, in_w * stride_w):
                fail("operator %d: only transposed convolutions whose kernel equals their stride" % index)
            entry.update(kind="TransposedConvolution", kh=filt[1], kw=filt[2], sh=stride_h, sw=stride_w)
            entry["w"] = add_weights(model.constant(ins[1], dequantized))
            entry["b"] = add_weights(model.constant(ins[2], dequantized))
        else:
            fail("operator %d: %s is not one of the supported operators" % (index, custom or "builtin %d" % code))
        entry["inputs"][0] = activation(ins[0])
        entry["output"] = activation(outs[0])
        ops.append(entry)
    if len(model.inputs) != 1 or len(model.outputs) != 1:
        fail("expected one input and one output")
    if shapes[activations[model.inputs[0]]][2] != 3:
        fail("the input is not RGB")
    return shapes, ops, weights, activations[model.inputs[0]], activations[model.outputs[0]]


def write(path, symbol, source_name, converted):
    shapes, ops, weights, input_tensor, output_tensor = converted
    lines = ["// Generated by cmake/tflite_to_cpp.py from %s: do not edit." % source_name,
             '#include "segmentation/network_graph.h"', "", "namespace segmentation {", "namespace {", "",
             "const GraphTensor kTensors[] = {"]
    lines += ["    {%d, %d, %d}," % shape for shape in shapes]
    lines += ["};", "", "const GraphOp kOps[] = {"]
    for op in ops:
        lines.append("    {GraphOpKind::%s, %d, {%d, %d}, %d, %d, %d, %d, %d, %d, %d, GraphActivation::%s, %d, %d, %d, %d, %d, %d}," % (
            op["kind"], op["model"], op["inputs"][0], op["inputs"][1], op["output"], op["kh"], op["kw"], op["sh"],
            op["sw"], op["pt"], op["pl"], op["act"], op["align"], op["half"], op["w"][0], op["w"][1], op["b"][0],
            op["b"][1]))
    lines += ["};", "", "const float kWeights[] = {"]
    for start in range(0, len(weights), 8):
        lines.append("    " + " ".join(repr(v) + "f," for v in weights[start:start + 8]))
    lines += ["};", "", "}  // namespace", "",
              "const NetworkGraph %s = {\"%s\", kTensors, %d, kOps, %d, kWeights, %d, %d, %d};" % (
                  symbol, source_name, len(shapes), len(ops), len(weights), input_tensor, output_tensor),
              "", "}  // namespace segmentation", ""]
    text = "\n".join(lines)
    try:
        with open(path, "r", encoding="utf-8") as existing:
            if existing.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    model_path, symbol, output = sys.argv[1:]
    with open(model_path, "rb") as model_file:
        data = model_file.read()
    name = model_path.replace("\\", "/").rsplit("/", 1)[-1]
    write(output, symbol, name, convert(data))


if __name__ == "__main__":
    main()
