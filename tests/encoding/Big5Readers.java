// The JDK's readers of Big5, for big5_readers.py. Run from its source
// (java Big5Readers.java MODE ...), which takes a JDK, not only a runtime.
//
//   chars CHARSET...      each line of standard input is a character's bytes
//                         in hexadecimal; prints a line for each, with a field
//                         (tab separated) for each charset: the code points it
//                         reads, in hexadecimal and space separated, or "!"
//                         where it refuses the bytes
//   text FILE CHARSET...  prints a line for each charset: FILE read as a Java
//                         program reads text by default (new String(bytes,
//                         charset): what cannot be read becomes U+FFFD, without
//                         an error), as the hexadecimal bytes of its UTF-8
//   xml FILE              FILE parsed by the JDK's own XML parser, which decodes
//                         it in the encoding that its declaration names; prints
//                         a line for each child element of the root: its text,
//                         as the hexadecimal bytes of its UTF-8. Exit status 1,
//                         with the parser's message, where it refuses FILE
import java.io.BufferedReader;
import java.io.File;
import java.io.InputStreamReader;
import java.io.PrintStream;
import java.nio.ByteBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.Charset;
import java.nio.charset.CharsetDecoder;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.Arrays;
import java.util.HexFormat;
import javax.xml.parsers.DocumentBuilderFactory;
import org.w3c.dom.Element;
import org.w3c.dom.Node;

public class Big5Readers {
    public static void main(String[] args) throws Exception {
        PrintStream out = new PrintStream(System.out, false, StandardCharsets.US_ASCII);
        switch (args[0]) {
            case "chars" -> chars(Arrays.copyOfRange(args, 1, args.length), out);
            case "text" -> {
                byte[] bytes = Files.readAllBytes(new File(args[1]).toPath());
                for (String charset : Arrays.copyOfRange(args, 2, args.length))
                    out.println(hex(new String(bytes, Charset.forName(charset))));
            }
            case "xml" -> {
                Element root;
                try {
                    root = DocumentBuilderFactory.newInstance().newDocumentBuilder().parse(new File(args[1]))
                               .getDocumentElement();
                } catch (Exception e) {
                    System.err.println(e);
                    System.exit(1);
                    return;
                }
                for (Node child = root.getFirstChild(); child != null; child = child.getNextSibling())
                    if (child.getNodeType() == Node.ELEMENT_NODE)
                        out.println(hex(child.getTextContent()));
            }
            default -> throw new IllegalArgumentException("unknown mode " + args[0]);
        }
        out.flush();
    }

    static String hex(String text) {
        return HexFormat.of().formatHex(text.getBytes(StandardCharsets.UTF_8));
    }

    // Each character alone through a strict decoder, so that one that a
    // charset refuses cannot disturb the reading of the next.
    static void chars(String[] charsets, PrintStream out) throws Exception {
        CharsetDecoder[] decoders = new CharsetDecoder[charsets.length];
        for (int i = 0; i < charsets.length; i++)
            decoders[i] = Charset.forName(charsets[i])
                              .newDecoder()
                              .onMalformedInput(CodingErrorAction.REPORT)
                              .onUnmappableCharacter(CodingErrorAction.REPORT);
        BufferedReader in = new BufferedReader(new InputStreamReader(System.in, StandardCharsets.US_ASCII));
        StringBuilder line = new StringBuilder();
        for (String bytes; (bytes = in.readLine()) != null;) {
            line.setLength(0);
            for (int i = 0; i < decoders.length; i++) {
                if (i > 0)
                    line.append('\t');
                try {
                    String read = decoders[i].reset().decode(ByteBuffer.wrap(HexFormat.of().parseHex(bytes))).toString();
                    StringBuilder codes = new StringBuilder();
                    read.codePoints().forEach(c -> codes.append(codes.length() > 0 ? " " : "").append(String.format("%04X", c)));
                    line.append(codes);
                } catch (CharacterCodingException e) {
                    line.append('!');
                }
            }
            out.println(line);
        }
    }
}
